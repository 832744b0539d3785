#pragma once
// avm1::PrototypeLookupCache: where a member read from an object through its
// prototype chain was found, so that the next read of the same name from the
// same object skips the walk. Method calls on instances (`c.add(i, 1)`) and
// getters of a class prototype are read this way a million times over; the
// walk hashes the name and searches each object of the chain every time.
//
// An entry remembers the object the read starts from, the name, the objects
// passed on the way (none holding the name at all, none a display object or
// a super object) with the position and value of each one's "__proto__", and
// the holder with the position of its entry; each with its property map's
// shape and payload kind. It answers only while every shape and kind is
// unchanged and every "__proto__" still holds the next object: then no
// object passed has gained the name and the holder's entry is where it was.
// The entry's property itself is read again on each answer, so a getter put
// in place or a hidden flag is seen; a walk that would find nothing (where
// `__resolve` answers) is never remembered. Entries hold their objects and
// name, so none of them can be collected and another object take its place
// while the entry lives; a full collection empties the cache first.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/avm_string.hpp"
#include "core/avm1/object.hpp"

namespace kestrune::avm1 {

class Activation;
struct Property;

class PrototypeLookupCache {
public:
  static constexpr std::size_t kEntries = 64;
  // Objects passed before the holder, at most.
  static constexpr std::size_t kMaxPassed = 3;
  // How often an entry is made again for the same object and name once it
  // stopped answering. An object whose own map keeps moving (an array that
  // grows while its methods are called) would otherwise pay a second walk
  // on every read.
  static constexpr std::uint8_t kMaxRefreshes = 8;

  struct Hit {
    Object holder;
    // The holder's property, read in place: valid until a script runs.
    const Property* property;
    std::uint8_t depth;
  };
  // Where the read of `name` from `start` finds its property, when an entry
  // still answers for it.
  std::optional<Hit> find(Activation& activation, Object start, AvmString name) const;
  // Remembers where the walk from `start` finds `name` now, when the objects
  // on the way let an entry answer for it.
  void remember(Activation& activation, Object start, AvmString name);

  // Forgets every entry, and with them the objects they keep alive.
  void clear() { entries_ = {}; }

  void trace(gc::Tracer& tracer) const;

private:
  struct Link {
    std::optional<Object> object;
    std::uint64_t shape = 0;
    // The "__proto__" entry of an object passed (unused for the holder).
    std::uint32_t proto_position = 0;
    std::uint8_t kind = 0;
  };
  struct Entry {
    std::optional<AvmString> name;
    std::array<Link, kMaxPassed + 1> links{};
    std::uint32_t position = 0;
    std::uint8_t passed = 0;
    std::uint8_t swf_version = 0;
    std::uint8_t refreshes = 0;
    bool is_for(Object start, AvmString read, std::uint8_t version) const {
      return name && AvmString::ptr_eq(*name, read) && swf_version == version && Object::ptr_eq(*links[0].object, start);
    }
  };
  static std::size_t slot_of(Object start, AvmString name);

  std::array<Entry, kEntries> entries_{};
};

}  // namespace kestrune::avm1
