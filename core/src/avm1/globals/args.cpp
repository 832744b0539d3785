/*
 * Reads native call arguments by position and converts them to C++ types. Integer conversions all
 * pass through to_uint32, which wraps instead of clamping. The optional readers first ask absent
 * whether an argument counts as given, and conversion errors are returned to the caller.
 */
#include "core/avm1/globals/args.hpp"

#include <cmath>

#include "core/avm1/activation.hpp"

namespace kestrune::avm1::args {

std::uint32_t to_uint32(double n) {
  // Below 2^63 in magnitude the truncation is exact in 64 bits, whose low
  // 32 bits are the truncation reduced modulo 2^32; NaN fails both tests.
  if (n > -9223372036854775808.0 && n < 9223372036854775808.0)
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(n));
  if (!std::isfinite(n)) return 0;
  // For magnitudes of 2^63 and up, fmod keeps the sign of its input, so a negative remainder is
  // moved up by 2^32: a remainder of -2048 becomes 4294965248.
  const double m = std::fmod(std::trunc(n), 4294967296.0);
  return static_cast<std::uint32_t>(m < 0 ? m + 4294967296.0 : m);
}
std::int32_t to_int32(double n) { return static_cast<std::int32_t>(to_uint32(n)); }

Result<Object> get_object(Activation& activation, std::span<const Value> args, std::size_t i) {
  return at(args, i).coerce_to_object(activation);
}

Result<std::uint32_t> get_u32(Activation& activation, std::span<const Value> args, std::size_t i) {
  return to_uint32(OSTREL_TRY(at(args, i).to_number(activation)));
}

bool get_bool(Activation& activation, std::span<const Value> args, std::size_t i) {
  return i < args.size() && args[i].as_bool(activation.swf_version());
}

namespace {
// With undefined_given set, an explicit undefined counts as an argument and is converted;
// otherwise it is treated like a missing one.
bool absent(std::span<const Value> args, std::size_t i, bool undefined_given) {
  return i >= args.size() || (!undefined_given && args[i].is_undefined());
}
}  // namespace

// Keeps the low eight bits of the number: 300 becomes 44 and -1 becomes 255.
Result<std::optional<std::uint8_t>> get_optional_int(Activation& activation, std::span<const Value> args, std::size_t i,
                                                     bool undefined_given) {
  if (absent(args, i, undefined_given)) return std::optional<std::uint8_t>();
  return std::optional<std::uint8_t>(static_cast<std::uint8_t>(to_uint32(OSTREL_TRY(args[i].to_number(activation)))));
}

Result<std::optional<std::uint32_t>> get_optional_number(Activation& activation, std::span<const Value> args,
                                                         std::size_t i, bool undefined_given) {
  if (absent(args, i, undefined_given)) return std::optional<std::uint32_t>();
  return std::optional<std::uint32_t>(to_uint32(OSTREL_TRY(args[i].to_number(activation))));
}

std::optional<bool> get_optional_bool(Activation& activation, std::span<const Value> args, std::size_t i,
                                      bool undefined_given) {
  if (absent(args, i, undefined_given)) return std::nullopt;
  return args[i].as_bool(activation.swf_version());
}

// Null and undefined give an empty optional. Other values wrap to a signed 32-bit integer and
// return as a number: 3000000000 becomes -1294967296.
Result<std::optional<Value>> get_optional_i32(Activation& activation, std::optional<Value> value) {
  if (!value || value->is_nullish()) return std::optional<Value>();
  return std::optional<Value>(Value(static_cast<double>(to_int32(OSTREL_TRY(value->to_number(activation))))));
}

}  // namespace kestrune::avm1::args
