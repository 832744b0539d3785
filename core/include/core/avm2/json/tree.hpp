#pragma once
// A JSON document as the reader gives it: null, a Boolean, a number (an
// unsigned or signed 64-bit integer, or a double), a UTF-8 string, an array,
// or an object whose members keep the order of the text. Plain data, no
// engine values: the conversion to script values walks it afterwards, so a
// syntax error anywhere is found before any script code runs.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kestrune::avm2::json {

struct JsonValue;
struct JsonMember;
using JsonArray = std::vector<JsonValue>;
// Each key once: a key repeated in the text keeps its first place and takes
// the last value. (A member is a struct of its own, not a std::pair: a pair
// of an incomplete value type cannot be looked into by the variant below.)
using JsonObject = std::vector<JsonMember>;

struct JsonNull {
  friend bool operator==(JsonNull, JsonNull) = default;
};

struct JsonValue {
  std::variant<JsonNull, bool, std::uint64_t, std::int64_t, double, std::string, JsonArray, JsonObject> v;

  // The number as a double (an integer as the nearest double); none for
  // other kinds.
  std::optional<double> as_double() const {
    if (const auto* u = std::get_if<std::uint64_t>(&v)) return static_cast<double>(*u);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
  }
};

struct JsonMember {
  std::string first;
  JsonValue second;
};

}  // namespace kestrune::avm2::json
