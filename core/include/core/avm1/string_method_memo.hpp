#pragma once
// avm1::StringMethodMemo: where a member of a string value was found, so that
// `s.length` and `s.indexOf(p)` on a string value cost a few comparisons
// instead of three searches (the global String, its prototype, the method)
// on every read.
//
// The chain remembers the global object of one SWF version, the built-in
// String constructor it held and the prototype that constructor held, each
// as its own stored member: the map's shape and payload kind, and the
// position of the entry. Each method entry remembers, for one name, the
// position of the prototype's own entry, the function object stored there
// and its native's unboxed form, with the prototype's shape and kind. A
// remembered link answers only while its map's shape and kind are unchanged
// (no entry came, went or moved), its entry is still visible without an
// accessor, and it still holds the object remembered: the read then finds
// exactly what the search would. Only reads the full search answered are
// remembered, so a name the box itself holds never is. Entries hold their
// objects and names alive; the memo is emptied with the look-up caches.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "common/avm_string.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/value.hpp"

namespace kestrune::avm1 {

class Activation;

class StringMethodMemo {
public:
  // A String.prototype native called with a string value for its receiver.
  using Method = Result<Value> (*)(Activation& activation, Value receiver, std::span<const Value> args);
  static constexpr std::size_t kMethods = 16;

  // Whether `global`, in code of `version`, still holds the built-in String
  // constructor remembered, and that constructor the prototype remembered.
  bool chain_holds(Object global, std::uint8_t version) const;
  // The unboxed native of String.prototype's own `name`, when remembered and
  // still in force (the chain holding too).
  Method method(Object global, std::uint8_t version, AvmString name) const;

  // Remembers that `global` holds `constructor` (the built-in String) under
  // "String" and that it holds `prototype` under "prototype", each as an own
  // visible stored member; nothing when either is found otherwise.
  void remember_chain(Activation& activation, Object global, Object constructor, Object prototype);
  // Remembers that the prototype of the chain holds `function`, whose
  // unboxed native is `method`, as its own visible stored `name`; nothing
  // when it does not or the chain is not the one given.
  void remember_method(Activation& activation, Object global, AvmString name, Object function, Method method);

  void clear();
  void trace(gc::Tracer& tracer) const;

private:
  // An own entry of an object's map that held the next object of the chain.
  struct Link {
    std::uint64_t shape = 0;
    std::uint32_t position = 0;
    std::uint8_t kind = 0;
  };
  struct MethodEntry {
    std::optional<AvmString> name;
    std::optional<Object> function;
    Method method = nullptr;
    Link link;
  };
  static std::size_t slot_of(AvmString name);
  static bool holds(Object object, const Link& link, Object expected, std::uint8_t version);
  static std::optional<Link> own_link(Activation& activation, Object object, AvmString name, Object expected);

  std::optional<Object> global_;
  std::optional<Object> constructor_;
  std::optional<Object> prototype_;
  Link string_link_;
  Link prototype_link_;
  std::uint8_t version_ = 0;
  std::array<MethodEntry, kMethods> methods_{};
};

}  // namespace kestrune::avm1
