// The Avm2 state record, the system-class table and domains' class tables.
#include "core/avm2/context.hpp"

namespace kestrune::avm2 {

void RoleClasses::trace(gc::Tracer& tracer) const {
  tracer.trace(object);
  tracer.trace(function);
  tracer.trace(class_class);
  tracer.trace(boolean);
  tracer.trace(number);
  tracer.trace(int_class);
  tracer.trace(uint_class);
  tracer.trace(string);
  tracer.trace(namespace_class);
  tracer.trace(qname);
  tracer.trace(array);
  tracer.trace(null_class);
  tracer.trace(void_class);
  tracer.trace(generic_vector);
  for (const auto& e : errors) tracer.trace(e);
}

namespace {

// The error classes the runtime raises before the built-in library has been
// loaded: dynamic classes with the right names and no members. Start-up
// replaces them with the library's classes.
void install_provisional_error_classes(gc::Mutation& mc, AvmStringInterner& interner, RoleClasses& classes) {
  std::optional<gc::Gc<Class>> base;
  for (std::size_t i = 0; i < kErrorClassRoleCount; ++i) {
    const auto role = static_cast<ErrorClassRole>(i);
    const ErrorClassInfo info = error_class_info(role);
    const AvmString uri = interner.intern_static(mc, info.package);
    const AvmString name = interner.intern_static(mc, info.name);
    const Namespace ns = Namespace::make(mc, NamespaceKind::Namespace, uri, 0);
    auto cls = mc.make<Class>(QName(ns, name), base, mc.make<VTable>(), false);
    if (!base) base = cls;
    classes.error(role) = cls;
  }
}

// Object, Function and Class as empty dynamic classes, so that objects,
// bound methods and class objects can be made before start-up has loaded the
// library's own.
void install_provisional_core_classes(gc::Mutation& mc, AvmStringInterner& interner, RoleClasses& classes,
                                      Namespace public_ns) {
  auto make = [&](std::string_view name, std::optional<gc::Gc<Class>> super) {
    return mc.make<Class>(QName(public_ns, interner.intern_static(mc, name)), super, mc.make<VTable>(), false);
  };
  classes.object = make("Object", std::nullopt);
  classes.function = make("Function", classes.object);
  classes.class_class = make("Class", classes.object);
}

}  // namespace

Avm2::Avm2(gc::Mutation& mc, AvmStringInterner& interner) : namespaces(mc, interner) {
  install_provisional_core_classes(mc, interner, roles, namespaces.public_all());
  install_provisional_error_classes(mc, interner, roles);
  builtins_domain = mc.make<Domain>(std::nullopt);
  stage_domain = mc.make<Domain>(builtins_domain);
}

const SystemClasses& Avm2::classes() const {
  if (!system_classes) base::fatal("called `Option::unwrap()` on a `None` value");
  return *system_classes;
}

const SystemClassDefs& Avm2::class_defs() const {
  if (!system_class_defs) base::fatal("called `Option::unwrap()` on a `None` value");
  return *system_class_defs;
}

std::optional<ClassObject> class_alias_lookup(const Avm2& avm2, AvmString alias) {
  for (const auto& [name, class_object] : avm2.alias_to_class_map)
    if (name.as_wstr() == alias.as_wstr()) return class_object;
  return std::nullopt;
}


void Avm2::trace(gc::Tracer& tracer) const {
  tracer.trace(namespaces);
  tracer.trace(roles);
  tracer.trace(call_stack);
  stack.trace(tracer);
  scopes.trace(tracer);
  tracer.trace(builtins_domain);
  tracer.trace(stage_domain);
  tracer.trace(toplevel_global_object);
  if (system_classes) system_classes->trace(tracer);
  if (system_class_defs) system_class_defs->trace(tracer);
  for (const auto& [name, class_object] : alias_to_class_map) {
    tracer.trace(name);
    tracer.trace(class_object.ptr);
  }
  for (const auto& [cls, name] : class_to_alias_map) {
    tracer.trace(cls);
    tracer.trace(name);
  }
  movie_links.trace(tracer);
}

}  // namespace kestrune::avm2
