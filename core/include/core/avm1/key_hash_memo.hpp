#pragma once
// avm1::KeyHashMemo: the property-key hashes of the names hashed last, by the
// name's identity. Member names come from constant pools, so reads hash the
// same few strings over and over: a member of a large map (an array's
// length, a method found past an object's own members) is hashed on every
// read. Entries hold their strings, so none can answer for another string
// made at the same address; the memo is emptied with the look-up caches.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/avm_string.hpp"
#include "core/avm1/property_map.hpp"

namespace kestrune::avm1 {

class KeyHashMemo {
public:
  static constexpr std::size_t kEntries = 32;

  // property_key_hash of the name's units.
  std::uint64_t hash(AvmString name) {
    Entry& entry = entries_[(reinterpret_cast<std::uintptr_t>(name.as_gc().get()) >> 4) % kEntries];
    if (entry.name && AvmString::ptr_eq(*entry.name, name)) return entry.hash;
    const std::uint64_t hash = property_key_hash(name.as_wstr());
    entry = {name, hash};
    return hash;
  }

  void clear() { entries_ = {}; }

  void trace(gc::Tracer& tracer) const {
    for (const Entry& entry : entries_) tracer.trace(entry.name);
  }

private:
  struct Entry {
    std::optional<AvmString> name;
    std::uint64_t hash = 0;
  };
  std::array<Entry, kEntries> entries_{};
};

}  // namespace kestrune::avm1
