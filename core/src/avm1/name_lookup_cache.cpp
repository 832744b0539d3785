#include "core/avm1/name_lookup_cache.hpp"

#include "name_lookup_cache_find.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

bool NameLookupCache::find(Activation& activation, gc::Gc<Scope> scope, AvmString name, bool& refused,
                           CallableValue& out) const {
  return find_inline(activation, scope, name, refused, out);
}

const Object* NameLookupCache::find_for_store(Activation& activation, gc::Gc<Scope> scope, AvmString name) const {
  bool refused = false;
  Holder found;
  if (!holder_of(activation, scope, name, refused, false, found)) return nullptr;
  // A clip's object is left to the walk, which passes removed clips by its
  // own rule; so is a chain with a target link before the holder, where a
  // store stops.
  if (found.shown) return nullptr;
  gc::Gc<Scope> at = scope;
  for (std::uint8_t i = 0; i < found.passed; ++i, at = *at->parent)
    if (at->scope_class == ScopeClass::Target) return nullptr;
  return found.holder;
}

bool NameLookupCache::store(Activation& activation, gc::Gc<Scope> scope, AvmString name, Value value) const {
  const std::uint8_t version = activation.swf_version();
  const Entry& entry = entries_[slot_of(scope, name)];
  if (!entry.answers(scope, name, version) || entry.refused || !entry.storable) return false;
  gc::Gc<Scope> at = scope;
  for (std::uint8_t i = 0; i < entry.passed; ++i) {
    if (at->scope_class == ScopeClass::Target || at->values.cell().borrow()->properties.shape() != entry.shapes[i])
      return false;
    at = *at->parent;
  }
  auto data = at->values.cell().borrow_mut(activation.mc());
  if (data->properties.shape() != entry.shapes[entry.passed]) return false;
  const NativeKind kind = data->native.kind();
  if (kind == NativeKind::Super || kind == NativeKind::Array || is_display_kind(kind) ||
      data->native.display_object_in() != nullptr)
    return false;
  Property& p = data->properties.value_at_mut(entry.position);
  if (p.getter || p.setter || p.is_hidden(version)) return false;
  if (!data->watchers.empty() && data->watchers.contains(name.as_wstr(), activation.is_case_sensitive())) return false;
  p.overwrite(value);
  return true;
}

void NameLookupCache::remember(Activation& activation, gc::Gc<Scope> scope, AvmString name, bool storable) {
  const bool case_sensitive = activation.is_case_sensitive();
  const std::uint8_t version = activation.swf_version();
  Entry& slot = entries_[slot_of(scope, name)];
  const std::uint64_t hash = property_key_hash(name.as_wstr());
  const AvmString proto_name = activation.common().str_dunder_proto();
  Entry made;
  made.scope = scope;
  made.name = name;
  made.swf_version = version;
  made.refused = true;
  made.storable = storable;
  const auto refuse = [&] { slot = made; };
  gc::Gc<Scope> at = scope;
  for (std::uint8_t passed = 0;; ++passed) {
    const Object values = at->values;
    auto data = values.cell().borrow();
    const auto& properties = data->properties;
    if (const auto position = properties.find_hashed(name.as_wstr(), hash, case_sensitive)) {
      // The walk takes a stored value of the holder's own, as here; any
      // other find (a getter, a hidden entry, a super object's) is left to it.
      const Property& p = properties.entries()[*position].value;
      if (data->native.is(NativeKind::Super) || p.getter || p.is_hidden(version)) return refuse();
      made.shapes[passed] = properties.shape();
      made.position = static_cast<std::uint32_t>(*position);
      made.passed = passed;
      made.refused = false;
      slot = made;
      return;
    }
    // A link passed must be unable to answer for the name but by a new
    // entry: a plain object with no prototype to search.
    if (passed == kMaxPassed || !data->native.is(NativeKind::None) ||
        properties.find(proto_name.as_wstr(), case_sensitive) || !at->parent) {
      return refuse();
    }
    made.shapes[passed] = properties.shape();
    at = *at->parent;
  }
}

}  // namespace kestrune::avm1
