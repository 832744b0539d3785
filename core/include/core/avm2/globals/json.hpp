#pragma once
// The AS3 class JSON: parse reads a text into plain Objects, Arrays and
// primitives (with an optional reviver); stringify writes a value as JSON
// text (with toJSON, a replacer function or a property list, and an
// indent). Script code run in the middle of either (toJSON, replacers,
// revivers, getters) may change what is being read: every property and
// element is read afresh as the writer reaches it.
#include <cstdint>
#include <optional>
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/json/tree.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::globals::json {

Result<Value> parse(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> stringify(Context& cx, Value receiver, std::span<const Value> args);

// stringify with a limit on the text's length in units (the native's is
// the longest engine string): Error #1000 once the text would pass it.
Result<Value> stringify_within(Context& cx, std::span<const Value> args, std::uint64_t max_units);

// The script value of a parsed tree, each element and member passed through
// the reviver (when there is one) as soon as it is built.
Result<Value> deserialize_value(Context& cx, const avm2::json::JsonValue& value, std::optional<Object> reviver);

}  // namespace kestrune::avm2::globals::json
