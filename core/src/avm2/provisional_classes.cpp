// The system tables of a runtime without the built-in library.
#include "core/avm2/provisional_classes.hpp"

#include "core/avm2/context.hpp"

namespace kestrune::avm2 {

void install_provisional_classes(gc::Mutation& mc, AvmStringInterner& interner, Avm2& avm2) {
  const Namespace public_ns = avm2.namespaces.public_all();
  const auto make = [&](Namespace ns, std::string_view name, std::optional<gc::Gc<Class>> super) {
    return mc.make<Class>(QName(ns, interner.intern_static(mc, name)), super, mc.make<VTable>(), false);
  };
  const gc::Gc<Class> object = make(public_ns, "Object", std::nullopt);
  const gc::Gc<Class> class_class = make(public_ns, "Class", object);
  const gc::Gc<Class> function = make(public_ns, "Function", object);
  // Hand-made class objects are not registered on their definitions, so
  // the operations that look a class object up keep treating these classes
  // as having none.
  const auto class_object = [&](gc::Gc<Class> cls) {
    return ClassObject(mc.make<ClassObjectData>(class_class, std::nullopt, cls));
  };

  SystemClassDefs defs = SystemClassDefs::with_placeholders(object, class_class);
  defs.function = function;
  SystemClasses classes = SystemClasses::with_placeholders(class_object(object), class_object(class_class));
  classes.function = class_object(function);

  std::optional<gc::Gc<Class>> error_base;
  for (std::size_t i = 0; i < kErrorClassRoleCount; ++i) {
    const auto role = static_cast<ErrorClassRole>(i);
    const ErrorClassInfo info = error_class_info(role);
    const Namespace ns = Namespace::make(mc, NamespaceKind::Namespace, interner.intern_static(mc, info.package), 0);
    const gc::Gc<Class> cls = make(ns, info.name, error_base);
    if (!error_base) error_base = cls;
    classes.error_class(role) = class_object(cls);
  }
  avm2.system_class_defs = defs;
  avm2.system_classes = classes;
}

}  // namespace kestrune::avm2
