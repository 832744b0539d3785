#pragma once
// avm1::NameLookupCache: where a plain name read through a scope chain was
// found, so that the next read of the same name from the same chain skips
// the walk. Functions call each other by name and read their closures'
// variables by name, a million times over; the walk hashes the name and
// searches each link's object every time.
//
// An entry remembers the chain's innermost link, the name, the links passed
// on the way (plain objects without a prototype, which can only gain the
// name by a new entry) and the link whose object holds it as a stored value
// of its own, each with its property map's shape, and the entry's position
// in the holder's map. One link passed may be a clip's object (a function's
// timeline, between its locals and the global object): the entry then also
// keeps that object's prototypes with their shapes and where each object
// keeps its "__proto__", and on each answer tests that the chain still links
// them, that the clip is not removed and that it has no child by the name
// (children answer by name, and no map's shape sees them come). It answers
// only while every one of those shapes is
// unchanged: then no link passed has gained the name and the holder's entry
// is where it was, so its value read now is what the walk would give. The
// entry's property is looked at again on each answer (a getter, a hidden
// flag or a removed clip send the read back to the walk). Entries hold their
// chain, name and holder, so none of them can be collected and another
// object take its place while the entry lives.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/avm_string.hpp"
#include "core/avm1/display_host.hpp"
#include "core/avm1/scope.hpp"

namespace kestrune::avm1 {

class Activation;

class NameLookupCache {
public:
  static constexpr std::size_t kEntries = 64;
  // Links passed before the holder, at most.
  static constexpr std::size_t kMaxPassed = 3;
  // Prototypes of a clip's object passed, at most (a clip's chain is its
  // class's prototype, MovieClip's and Object's).
  static constexpr std::size_t kMaxClipPrototypes = 4;

  // The value and holder of `name` read from `scope`, when an entry still
  // answers for them. `refused` is set when the entry says the chain cannot
  // be answered for: remembering it again would be wasted (a chain through a
  // getter, or a clip with a child by the name), while the entry stays.
  // The answer is written into `out` field by field, where the caller reads
  // it (built apart and copied, it would be read back over its parts' stores).
  bool find(Activation& activation, gc::Gc<Scope> scope, AvmString name, bool& refused, CallableValue& out) const;
  // find, inline where a call site reads the function it calls
  // (name_lookup_cache_find.hpp).
  [[gnu::always_inline]] inline bool find_inline(Activation& activation, gc::Gc<Scope> scope, AvmString name,
                                                 bool& refused, CallableValue& out) const;
  // find_inline for a call site that keeps `slot`, the entry's place that
  // answered it last: that entry is asked first, by what every entry checks
  // (its chain, name and version), and the place found otherwise is kept
  // for the next call. Any value is a sound hint; it spares the name's hash.
  [[gnu::always_inline]] inline bool find_inline(Activation& activation, gc::Gc<Scope> scope, AvmString name,
                                                 bool& refused, CallableValue& out, std::uint8_t& slot) const;
  // The object a store of `name` from `scope` goes to, when an entry answers
  // for the chain and the store's walk would stop at its holder: every link
  // passed is a plain one (not a target link) and the holder is no clip's.
  // (A pointer to the holder in its scope link, null for none: an optional
  // made here would be read back over its parts' stores.)
  const Object* find_for_store(Activation& activation, gc::Gc<Scope> scope, AvmString name) const;
  // The store of `value` into `name` from `scope`, made in the holder's
  // entry where find_for_store would give a holder and Object::set would
  // store into its own plain property at once (no setter, no watcher, a
  // plain object); false, with nothing done, otherwise. Only a name
  // remembered as storable is stored here: the whole of SetVariable's
  // store for it is then this one.
  bool store(Activation& activation, gc::Gc<Scope> scope, AvmString name, Value value) const;
  // Remembers where the walk from `scope` finds `name`, when the chain's
  // objects let an entry answer for it; else that they do not. `storable`:
  // a store of the name is a store of a variable by that name and nothing
  // else (a plain name, not empty, not "this").
  void remember(Activation& activation, gc::Gc<Scope> scope, AvmString name, bool storable);

  // Forgets every entry, and with them the chains they keep alive.
  void clear() { entries_ = {}; }

  void trace(gc::Tracer& tracer) const {
    for (const Entry& entry : entries_) {
      tracer.trace(entry.scope);
      tracer.trace(entry.name);
      for (const auto& prototype : entry.clip.prototypes) tracer.trace(prototype);
    }
  }

private:
  static constexpr std::uint32_t kNoProto = ~std::uint32_t{0};
  // A clip's object passed on the way and its prototype chain, none of them
  // holding the name at all.
  struct ClipLink {
    std::array<std::optional<Object>, kMaxClipPrototypes> prototypes{};
    std::array<std::uint64_t, kMaxClipPrototypes> shapes{};
    // Where the clip's object ([0]) and each prototype ([i + 1]) keeps its
    // "__proto__" (kNoProto: nowhere).
    std::array<std::uint32_t, kMaxClipPrototypes + 1> proto_positions{};
    std::array<std::uint8_t, kMaxClipPrototypes + 1> kinds{};
    std::uint8_t count = 0;   // prototypes
    std::uint8_t link = 0xFF;  // which link passed (0xFF: none)
  };
  struct Entry {
    std::optional<gc::Gc<Scope>> scope;
    std::optional<AvmString> name;
    std::array<std::uint64_t, kMaxPassed + 1> shapes{};
    ClipLink clip;
    std::uint32_t position = 0;
    std::uint8_t passed = 0;
    std::uint8_t swf_version = 0;
    // The chain was found unable to answer for the name: the entry only
    // spares the examination on later reads.
    bool refused = false;
    bool storable = false;  // as remember was told
    inline bool answers(gc::Gc<Scope> at, AvmString read, std::uint8_t version) const;
    // Whether the clip's object passed still cannot answer for the name but
    // by a change its map's shape shows (which the caller tests).
    inline bool clip_passes(Activation& activation, Object object) const;
  };
  // Remembers the clip's object `object` as the link `passed` of `made`, when
  // it and its prototypes cannot answer for `name`; false otherwise.
  static bool remember_clip(Activation& activation, Object object, AvmString name, std::uint64_t hash,
                            std::uint8_t passed, Entry& made);
  static inline std::size_t slot_of(gc::Gc<Scope> scope, AvmString name);
  // The holder and value an entry answers with. Plain fields, no optionals:
  // an optional object copied as a whole is read back as one 16-byte word
  // just after its parts were stored apart, which stalls the load.
  struct Holder {
    const Object* holder = nullptr;  // a scope link's object
    Value value;
    bool shown = false;    // the holder is a clip's object
    bool removed = false;  // and that clip is removed (when asked to test it)
    std::uint8_t passed = 0;
  };
  // Into `out`; false when no entry answers. `test_removed`: whether to test
  // the holder's clip for removal.
  [[gnu::always_inline]] inline bool holder_of(Activation& activation, gc::Gc<Scope> scope, AvmString name,
                                               bool& refused, bool test_removed, Holder& out) const;
  // holder_of through `entry`, which answers for the chain, name and version.
  [[gnu::always_inline]] inline bool holder_in(const Entry& entry, Activation& activation, gc::Gc<Scope> scope,
                                               bool& refused, bool test_removed, Holder& out) const;

  std::array<Entry, kEntries> entries_{};
};

}  // namespace kestrune::avm1
