/*
 * Answers a member read along a prototype chain without hashing the name or searching each map
 * again. A walk that finds a visible entry is recorded by remember as a list of links, one for
 * each object from the start to the holder, in the slot that slot_of picks. A later find replays
 * those links, and gives a hit only if each object still has its recorded shape and kind and each
 * link still leads to the next. No hit says nothing about the member, so the caller must then do
 * the full walk.
 */
#include "core/avm1/prototype_lookup_cache.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

// Mixes the object's address, the name's length and its last unit, which is cheaper than hashing
// the whole name. The result only picks a slot: different reads may share one, and is_for tells
// them apart.
std::size_t PrototypeLookupCache::slot_of(Object start, AvmString name) {
  const wstr::WStr units = name.as_wstr();
  std::size_t h = reinterpret_cast<std::uintptr_t>(start.identity()) >> 4;
  h ^= std::size_t{units.len()} * 0x9E37u;
  if (!units.is_empty()) h ^= std::size_t{units.unit(units.len() - 1)} * 0x45D9F3Bu;
  h ^= h >> 7;
  return h % kEntries;
}

std::optional<PrototypeLookupCache::Hit> PrototypeLookupCache::find(Activation& activation, Object start,
                                                                    AvmString name) const {
  // The version is part of the key because both case matching and hiding depend on it.
  const Entry& entry = entries_[slot_of(start, name)];
  const std::uint8_t version = activation.swf_version();
  if (!entry.is_for(start, name, version)) return std::nullopt;
  for (std::uint8_t i = 0; i < entry.passed; ++i) {
    const Link& link = entry.links[i];
    auto data = link.object->cell().borrow();
    // This test must come before the indexing below, since a recorded position means something
    // only in a map of the recorded shape.
    if (data->properties.shape() != link.shape || static_cast<std::uint8_t>(data->native.kind()) != link.kind)
      return std::nullopt;
    // The shape tells where the prototype entry sits, not what it holds, so its present value is
    // compared with the next recorded object.
    const Value next = data->properties.entries()[link.proto_position].value.value;
    if (!next.is_object() || !Object::ptr_eq(next.as_object_unchecked(), *entry.links[i + 1].object))
      return std::nullopt;
  }
  const Link& held = entry.links[entry.passed];
  auto data = held.object->cell().borrow();
  if (data->properties.shape() != held.shape || static_cast<std::uint8_t>(data->native.kind()) != held.kind)
    return std::nullopt;
  const Property& p = data->properties.entries()[entry.position].value;
  // The entry is read live, so its visibility is tested again and the hit points at its current
  // value.
  if (p.is_hidden(version)) return std::nullopt;
  return Hit{*held.object, &p, entry.passed};
}

void PrototypeLookupCache::remember(Activation& activation, Object start, AvmString name) {
  const bool case_sensitive = activation.is_case_sensitive();
  const std::uint8_t version = activation.swf_version();
  const std::uint64_t hash = activation.avm1().key_hash_memo().hash(name);
  const AvmString proto_name = activation.common().str_dunder_proto();
  Entry& slot = entries_[slot_of(start, name)];
  Entry made;
  if (slot.is_for(start, name, version)) {
    // A key that keeps going stale stops being recorded after kMaxRefreshes, which bounds the work
    // spent on a chain that keeps changing.
    if (slot.refreshes == kMaxRefreshes) return;
    made.refreshes = static_cast<std::uint8_t>(slot.refreshes + 1);
  }
  made.name = name;
  made.swf_version = version;
  Object at = start;
  // For a member on the second prototype the walk fills links 0, 1 and 2 and ends with passed at
  // 2; links 0 and 1 also get a proto_position.
  for (std::uint8_t passed = 0;; ++passed) {
    auto data = at.cell().borrow();
    const auto& properties = data->properties;
    const NativeKind kind = data->native.kind();
    // A super object answers by rules of its own.
    if (kind == NativeKind::Super) return;
    Link& link = made.links[passed];
    link.object = at;
    link.shape = properties.shape();
    link.kind = static_cast<std::uint8_t>(kind);
    if (const auto position = properties.find_hashed(name.as_wstr(), hash, case_sensitive)) {
      // Only a visible entry ends the walk here; a hidden one is passed over
      // by the walk, which the entry would not see change.
      if (properties.entries()[*position].value.is_hidden(version)) return;
      made.position = static_cast<std::uint32_t>(*position);
      made.passed = passed;
      // The slot is written only here, so a walk that returns early leaves the earlier entry as it
      // was.
      slot = made;
      return;
    }
    // An object passed must be unable to answer for the name but by a new
    // entry: a display object answers for its children by name.
    if (passed == kMaxPassed || data->native.display_object()) return;
    const auto proto = properties.find(proto_name.as_wstr(), case_sensitive);
    if (!proto) return;
    const Value next = properties.entries()[*proto].value.value;
    if (!next.is_object()) return;
    link.proto_position = static_cast<std::uint32_t>(*proto);
    at = next.as_object_unchecked();
  }
}

// Tracing the objects keeps them from being collected, so an address in an entry cannot come to
// mean a new object.
void PrototypeLookupCache::trace(gc::Tracer& tracer) const {
  for (const Entry& entry : entries_) {
    tracer.trace(entry.name);
    for (const Link& link : entry.links) tracer.trace(link.object);
  }
}

}  // namespace kestrune::avm1
