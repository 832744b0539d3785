/*
 * Answers a name looked up along a scope chain from a small hashed table. An entry must match the
 * scope, name and version; the chain is then followed to the remembered holder, comparing property
 * maps on the way, and the value is read by its position without a search. A false result means
 * only that the cache has no answer. Nothing here fills the table: remember does that.
 */
#pragma once
// The answering steps of NameLookupCache, inline for the call sites that
// read through them on every call (the cache's own find, CallFunction's
// look-up of the function it calls).
#include "core/avm1/activation.hpp"
#include "core/avm1/name_lookup_cache.hpp"
#include "core/avm1/property.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

inline std::size_t NameLookupCache::slot_of(gc::Gc<Scope> scope, AvmString name) {
  const wstr::WStr units = name.as_wstr();
  std::size_t h = reinterpret_cast<std::uintptr_t>(scope.get()) >> 4;
  // Only the length and first unit of the name count, so "total" and "timer" share a slot within
  // one scope. answers tells them apart, and whichever is remembered later replaces the other.
  h ^= std::size_t{units.len()} * 0x9E37u;
  if (!units.is_empty()) h ^= std::size_t{units.unit(0)} * 0x45D9F3Bu;
  h ^= h >> 7;
  return h % kEntries;
}

inline bool NameLookupCache::holder_of(Activation& activation, gc::Gc<Scope> scope, AvmString name, bool& refused,
                                       bool test_removed, Holder& out) const {
  const Entry& entry = entries_[slot_of(scope, name)];
  // Leaves refused as the caller set it, so it needs a value before the call.
  if (!entry.answers(scope, name, activation.swf_version())) return false;
  return holder_in(entry, activation, scope, refused, test_removed, out);
}

inline bool NameLookupCache::holder_in(const Entry& entry, Activation& activation, gc::Gc<Scope> scope, bool& refused,
                                       bool test_removed, Holder& out) const {
  refused = entry.refused;
  if (refused) return false;
  // Links never change their object or parent, so the same chain passes the
  // same objects; only their maps may have moved.
  gc::Gc<Scope> at = scope;
  for (std::uint8_t i = 0; i < entry.passed; ++i) {
    // An unchanged map shows that no link before the holder has gained the name, which would
    // answer first. With passed at 2, links 0 and 1 are tested here and link 2, the holder, below.
    if (at->values.cell().borrow()->properties.shape() != entry.shapes[i]) return false;
    // A clip's own map is not enough: its prototypes or a child clip could also answer for the
    // name.
    if (i == entry.clip.link && !entry.clip_passes(activation, at->values)) return false;
    at = *at->parent;
  }
  const Object holder = at->values;
  auto data = holder.cell().borrow();
  // Must come before the read below, as the position holds only for the map it was recorded with.
  if (data->properties.shape() != entry.shapes[entry.passed]) return false;
  const Property& p = data->properties.entries()[entry.position].value;
  if (p.getter || p.is_hidden(activation.swf_version())) return false;
  // (Never a super object: remember refuses those.)
  out.holder = &at->values;
  out.value = p.value;
  const DisplayHandle* shown = data->native.display_object_in();
  out.shown = shown != nullptr;
  // With test_removed false this stays false even for a removed clip; find_for_store goes by shown
  // instead.
  out.removed = test_removed && shown != nullptr && activation.context().display.is_avm1_removed(*shown);
  out.passed = entry.passed;
  return true;
}

inline bool NameLookupCache::find_inline(Activation& activation, gc::Gc<Scope> scope, AvmString name, bool& refused,
                                         CallableValue& out) const {
  Holder found;
  if (!holder_of(activation, scope, name, refused, true, found) || found.removed) return false;
  out.value = found.value;
  out.holder.emplace(*found.holder);
  return true;
}

inline bool NameLookupCache::find_inline(Activation& activation, gc::Gc<Scope> scope, AvmString name, bool& refused,
                                         CallableValue& out, std::uint8_t& slot) const {
  static_assert(kEntries <= 256);
  // The caller's slot is a hint tried first, so the hash is computed only when it misses. The
  // modulo keeps any byte within the table.
  const Entry* entry = &entries_[slot % kEntries];
  if (!entry->answers(scope, name, activation.swf_version())) [[unlikely]] {
    const std::size_t at = slot_of(scope, name);
    entry = &entries_[at];
    if (!entry->answers(scope, name, activation.swf_version())) return false;
    // Written only once the hashed entry answers, so a miss leaves the hint as it was.
    slot = static_cast<std::uint8_t>(at);
  }
  Holder found;
  if (!holder_in(*entry, activation, scope, refused, true, found) || found.removed) return false;
  out.value = found.value;
  out.holder.emplace(*found.holder);
  return true;
}

inline bool NameLookupCache::Entry::clip_passes(Activation& activation, Object object) const {
  const DisplayHandle* shown;
  Value next;
  {
    auto data = object.cell().borrow();
    if (static_cast<std::uint8_t>(data->native.kind()) != clip.kinds[0]) return false;
    shown = data->native.display_object_in();
    if (shown == nullptr) return false;
    // The position is used without testing the clip's map here: callers must have compared it with
    // the entry's shape first.
    if (clip.proto_positions[0] != kNoProto) next = data->properties.entries()[clip.proto_positions[0]].value.value;
  }
  for (std::uint8_t i = 0; i < clip.count; ++i) {
    const Object prototype = *clip.prototypes[i];
    // The object itself is compared, since a different prototype can be stored in the same
    // property without moving the map.
    if (!next.is_object() || !Object::ptr_eq(next.as_object_unchecked(), prototype)) return false;
    auto data = prototype.cell().borrow();
    // kinds and proto_positions start with the clip itself, prototypes and shapes with its first
    // prototype, hence i + 1: prototypes[0] goes with kinds[1].
    if (data->properties.shape() != clip.shapes[i] ||
        static_cast<std::uint8_t>(data->native.kind()) != clip.kinds[i + 1])
      return false;
    const std::uint32_t position = clip.proto_positions[i + 1];
    next = position == kNoProto ? Value() : data->properties.entries()[position].value.value;
  }
  // The chain still ends where it ended; a removed clip hides its own
  // members from the walk, and a child by the name answers for it.
  if (next.is_object()) return false;
  DisplayHost& display = activation.context().display;
  return !display.is_avm1_removed(*shown) &&
         !display.child_by_name(*shown, name->as_wstr(), activation.is_case_sensitive());
}

inline bool NameLookupCache::Entry::answers(gc::Gc<Scope> at, AvmString read, std::uint8_t version) const {
  // Names are compared by identity: equal text in another string object is a miss, which costs a
  // slower look-up but gives no wrong answer.
  return scope && scope->get() == at.get() && AvmString::ptr_eq(*name, read) && swf_version == version;
}

}  // namespace kestrune::avm1
