#pragma once
// AVM1's own number text and text-to-number rules: at most 15 significant
// digits rounded digit by digit, powers of ten built by repeated squaring, and
// hexadecimal and octal forms only from SWF 6. These differ from shortest
// round-trip printing and correctly rounded parsing on purpose: scripts see
// the exact digits, so the standard library's conversions are never used.
#include <cstdint>
#include <optional>
#include <string>

#include "common/string_interner.hpp"
#include "wstr/wstr.hpp"

namespace kestrune::avm1 {

// x × 10^p, multiplying or dividing by 10, 100, 10^4, 10^8, … as the bits of
// |p| say, never by one combined power.
double scale_by_power_of_ten(double x, std::int32_t p);

// The number text ("NaN", "-Infinity", "0.1", "1e+15", ...) as bytes.
std::string number_text(double x);
// The same as a string; 0 to 9 are the common one-character strings.
AvmString number_to_string(StringContext& sc, double x);

// Text to number by the rules of a SWF version (NaN, or 0 up to SWF 4, for
// text that is not a number).
double string_to_f64(wstr::WStr text, std::uint8_t swf_version);
// The decimal parse; strict: the whole text must be a number.
double parse_float_prefix(wstr::WStr text, bool strict);
// The whole text an optional sign and digits; overflow fails. Radix 2 to 36.
std::optional<std::int32_t> parse_i32_radix(wstr::WStr text, std::uint32_t radix);

}  // namespace kestrune::avm1
