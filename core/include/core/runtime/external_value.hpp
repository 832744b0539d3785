#pragma once
// The value tree exchanged with the host's external interface. The tree
// owns its data and holds no arena references, so it can outlive the values
// it was made from. The conversions to and from AS3 values belong to the
// AVM2 machine (core/avm2/external_value.hpp).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace kestrune::avm2 {
class Value;
class Error;
struct Context;
}  // namespace kestrune::avm2

namespace kestrune::avm1 {
class Value;
class Error;
class Activation;
}  // namespace kestrune::avm1

namespace kestrune::external {

struct Value {
  enum class Kind : std::uint8_t { Undefined, Null, Bool, Number, String, Object, List };

  Kind kind = Kind::Undefined;
  bool boolean = false;
  double number = 0.0;
  std::string string{};                   // UTF-8
  std::map<std::string, Value> object{};  // sorted by key
  std::vector<Value> list{};

  static Value null() { return Value{.kind = Kind::Null}; }

  // Arrays become Lists (holes as Null), plain objects Objects built from
  // their enumeration; other objects are Null (with a warning). Nesting
  // deeper than kMaxDepth (a cycle, say) is Error #1023.
  static constexpr int kMaxDepth = 256;
  static base::Result<Value, avm2::Error> from_avm2(const avm2::Value& value, avm2::Context& cx);
  // Lists become Arrays and Objects plain objects; levels deeper than
  // kMaxDepth become null.
  avm2::Value into_avm2(avm2::Context& cx) const;
  // AVM1 arrays become Lists, other objects Objects of their enumerable
  // stored members, functions and clips Null. Levels deeper than kMaxDepth,
  // and every value past kMaxValues in one conversion, become Null, so a
  // cycle or a huge length ends. Errors of the reads pass through.
  static constexpr std::size_t kMaxValues = 1u << 16;
  static base::Result<Value, avm1::Error> from_avm1(const avm1::Value& value, avm1::Activation& activation);
  // Lists become arrays and Objects plain objects; below SWF 9 a String that
  // is empty or white space only becomes "null".
  avm1::Value into_avm1(avm1::Activation& activation) const;

  friend bool operator==(const Value&, const Value&) = default;
};

}  // namespace kestrune::external
