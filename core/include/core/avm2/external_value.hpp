#pragma once
// The value tree of the host's external interface, and how AS3 values
// become one. The tree owns its data and holds no arena references, so it
// can outlive the values it was made from.
#include <map>
#include <string>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::external {

struct Value {
  enum class Kind : std::uint8_t { Undefined, Null, Bool, Number, String, Object, List };

  Kind kind = Kind::Undefined;
  bool boolean = false;
  double number = 0.0;
  std::string string;                   // UTF-8
  std::map<std::string, Value> object;  // sorted by key
  std::vector<Value> list;

  static Value null() { return Value{.kind = Kind::Null}; }

  // Arrays become Lists (holes as Null), plain objects Objects built from
  // their enumeration; other objects are Null (with a warning). Nesting
  // deeper than kMaxDepth (a cycle, say) is Error #1023.
  static constexpr int kMaxDepth = 256;
  static avm2::Result<Value> from_avm2(const avm2::Value& value, avm2::Context& cx);

  friend bool operator==(const Value&, const Value&) = default;
};

}  // namespace kestrune::external
