#include "core/avm1/name_lookup_cache.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

std::size_t NameLookupCache::slot_of(gc::Gc<Scope> scope, AvmString name) {
  const wstr::WStr units = name.as_wstr();
  std::size_t h = reinterpret_cast<std::uintptr_t>(scope.get()) >> 4;
  h ^= std::size_t{units.len()} * 0x9E37u;
  if (!units.is_empty()) h ^= std::size_t{units.unit(0)} * 0x45D9F3Bu;
  h ^= h >> 7;
  return h % kEntries;
}

[[gnu::always_inline]] inline bool NameLookupCache::holder_of(Activation& activation, gc::Gc<Scope> scope,
                                                              AvmString name, bool& refused, bool test_removed,
                                                              Holder& out) const {
  const Entry& entry = entries_[slot_of(scope, name)];
  if (!entry.answers(scope, name, activation.swf_version())) return false;
  refused = entry.refused;
  if (refused) return false;
  // Links never change their object or parent, so the same chain passes the
  // same objects; only their maps may have moved.
  gc::Gc<Scope> at = scope;
  for (std::uint8_t i = 0; i < entry.passed; ++i) {
    if (at->values.cell().borrow()->properties.shape() != entry.shapes[i]) return false;
    at = *at->parent;
  }
  const Object holder = at->values;
  auto data = holder.cell().borrow();
  if (data->properties.shape() != entry.shapes[entry.passed]) return false;
  const Property& p = data->properties.entries()[entry.position].value;
  if (p.getter || p.is_hidden(activation.swf_version())) return false;
  // (Never a super object: remember refuses those.)
  out.holder = &at->values;
  out.value = p.value;
  const DisplayHandle* shown = data->native.display_object_in();
  out.shown = shown != nullptr;
  out.removed = test_removed && shown != nullptr && activation.context().display.is_avm1_removed(*shown);
  out.passed = entry.passed;
  return true;
}

bool NameLookupCache::find(Activation& activation, gc::Gc<Scope> scope, AvmString name, bool& refused,
                           CallableValue& out) const {
  Holder found;
  if (!holder_of(activation, scope, name, refused, true, found) || found.removed) return false;
  out.value = found.value;
  out.holder.emplace(*found.holder);
  return true;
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
  if (!entry.answers(scope, name, version) || entry.refused) return false;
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

bool NameLookupCache::Entry::answers(gc::Gc<Scope> at, AvmString read, std::uint8_t version) const {
  return scope && scope->get() == at.get() && AvmString::ptr_eq(*name, read) && swf_version == version;
}

void NameLookupCache::remember(Activation& activation, gc::Gc<Scope> scope, AvmString name) {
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
