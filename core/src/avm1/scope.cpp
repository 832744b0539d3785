// The walks of a scope chain: reading, storing and defining a name.
#include "core/avm1/scope.hpp"

#include <vector>

#include "core/avm1/activation.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

namespace {
bool owns_as_stored(Activation& activation, Object object, AvmString name) {
  auto data = object.followed().cell().borrow();
  return data->properties.contains(name.as_wstr(), activation.is_case_sensitive());
}
}  // namespace

Result<CallableValue> Scope::resolve(Activation& activation, gc::Gc<Scope> scope, AvmString name) {
  // The name is hashed once for the whole walk.
  const std::uint64_t hash = property_key_hash(name.as_wstr());
  for (std::optional<gc::Gc<Scope>> at = scope; at; at = (*at)->parent) {
    const avm1::Object values = (*at)->values;
    // A value stored on the chain is what the full read below would give,
    // unless the object is a removed clip's, which hides its own properties.
    if (const auto stored = plain_stored_on_chain(activation, Value(values), name, hash)) {
      const auto shown = values.as_display_object();
      if (!shown || !activation.context().display.is_avm1_removed(*shown)) return CallableValue{*stored, values};
    }
    if (values.has_property(activation, name, hash)) {
      const Value value = OSTREL_TRY(values.get(activation, name));
      return CallableValue{value, values};
    }
  }
  // A removed clip's object hides its own properties from has_property; a
  // name only it holds reads from the root's object instead, outermost such
  // link first. (Nothing ran since the walk above, so the chain is the same.)
  std::optional<avm1::Object> outermost;
  for (std::optional<gc::Gc<Scope>> at = scope; at; at = (*at)->parent)
    if (owns_as_stored(activation, (*at)->values, name)) outermost = (*at)->values;
  if (outermost) {
    const avm1::Object values = *outermost;
    DisplayHost& display = activation.context().display;
    const auto root = display.avm1_root(activation.base_clip());
    const avm1::Object root_object = root ? avm1_object_or_new(activation.context(), *root)
                                          : avm1::Object::bare(activation.mc());
    const Value value = OSTREL_TRY(root_object.get(activation, name));
    return CallableValue{value, values};
  }
  return CallableValue{Value(), std::nullopt};
}

Result<void> Scope::set(Activation& activation, gc::Gc<Scope> scope, AvmString name, Value value) {
  DisplayHost& display = activation.context().display;
  gc::Gc<Scope> chosen = scope;
  for (std::optional<gc::Gc<Scope>> at = scope; at; at = (*at)->parent) {
    chosen = *at;
    const avm1::Object values = (*at)->values;
    if (auto shown = values.as_display_object(); shown && display.is_removed(*shown)) continue;
    if ((*at)->scope_class == ScopeClass::Target || values.has_property(activation, name)) break;
  }
  return chosen->values.set(activation, name, value);
}

Result<void> Scope::define_local(Activation& activation, gc::Gc<Scope> scope, AvmString name, Value value) {
  gc::Gc<Scope> at = scope;
  while (at->scope_class == ScopeClass::With && at->parent && !owns_as_stored(activation, at->values, name))
    at = *at->parent;
  return at->values.set(activation, name, value);
}

}  // namespace kestrune::avm1

namespace kestrune::avm1 {

gc::Gc<Scope> Scope::new_target_scope(gc::Mutation& mc, gc::Gc<Scope> scope, avm1::Object target) {
  std::vector<gc::Gc<Scope>> inner;
  std::optional<gc::Gc<Scope>> at = scope;
  while (at && (*at)->scope_class != ScopeClass::Target) {
    inner.push_back(*at);
    at = (*at)->parent;
  }
  // The copy of the target link, or the end of a chain that has none.
  std::optional<gc::Gc<Scope>> rebuilt;
  if (at) rebuilt = mc.make<Scope>(target, (*at)->parent, ScopeClass::Target);
  for (auto it = inner.rbegin(); it != inner.rend(); ++it)
    rebuilt = mc.make<Scope>((*it)->values, rebuilt, (*it)->scope_class);
  return *rebuilt;
}

}  // namespace kestrune::avm1
