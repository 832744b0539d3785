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
    if (i == entry.clip.link && !entry.clip_passes(activation, at->values)) return false;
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
    if (passed == kMaxPassed || !at->parent) return refuse();
    made.shapes[passed] = properties.shape();
    // A link passed must be unable to answer for the name but by a new
    // entry: a plain object with no prototype to search, or one clip's
    // object whose chain the entry keeps.
    if (data->native.display_object_in() != nullptr && made.clip.link == 0xFF) {
      if (!remember_clip(activation, values, name, hash, passed, made)) return refuse();
    } else if (!data->native.is(NativeKind::None) || properties.find(proto_name.as_wstr(), case_sensitive)) {
      return refuse();
    }
    at = *at->parent;
  }
}

bool NameLookupCache::remember_clip(Activation& activation, Object object, AvmString name, std::uint64_t hash,
                                    std::uint8_t passed, Entry& made) {
  // Names beginning with an underscore may be the clip's display properties
  // or special names, which the walk asks the clip for.
  const wstr::WStr units = name.as_wstr();
  if (units.is_empty() || units.unit(0) == '_') return false;
  const bool case_sensitive = activation.is_case_sensitive();
  const AvmString proto_name = activation.common().str_dunder_proto();
  ClipLink clip;
  clip.link = passed;
  std::optional<DisplayHandle> shown;
  Object at = object;
  for (std::uint8_t depth = 0;; ++depth) {
    auto data = at.cell().borrow();
    const auto& properties = data->properties;
    const NativeKind kind = data->native.kind();
    if (kind == NativeKind::Super || properties.find_hashed(units, hash, case_sensitive)) return false;
    if (depth == 0) {
      shown = *data->native.display_object_in();
    } else {
      // A prototype that is itself a clip's object answers for its children.
      if (data->native.display_object_in() != nullptr) return false;
      clip.prototypes[depth - 1] = at;
      clip.shapes[depth - 1] = properties.shape();
    }
    clip.kinds[depth] = static_cast<std::uint8_t>(kind);
    const auto proto = properties.find(proto_name.as_wstr(), case_sensitive);
    clip.proto_positions[depth] = proto ? static_cast<std::uint32_t>(*proto) : kNoProto;
    const Value next = proto ? properties.entries()[*proto].value.value : Value();
    if (!next.is_object()) break;
    if (depth == kMaxClipPrototypes) return false;
    at = next.as_object_unchecked();
    clip.count = static_cast<std::uint8_t>(depth + 1);
  }
  DisplayHost& display = activation.context().display;
  if (display.is_avm1_removed(*shown) || display.child_by_name(*shown, units, case_sensitive)) return false;
  made.clip = clip;
  return true;
}

}  // namespace kestrune::avm1
