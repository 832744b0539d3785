#pragma once
// How the clock metadata reads numbers and white space, and the saturating
// conversions that the SVG face renderers share.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace morvath::metadata {

// Float to unsigned whole number by saturation: truncation toward zero; negative
// values and NaN give 0; values above 4294967040.0 give 4294967295.
std::uint32_t saturating_u32(float value);
// Float to signed whole number by saturation: truncation toward zero; NaN gives 0;
// values beyond the range give its nearest end.
std::int32_t saturating_i32(float value);

// The decimal float syntax of face texts: an optional sign, digits with an
// optional fraction and exponent, or the words for infinity and not-a-number
// (any case). The whole text must match: white space makes it unreadable.
std::optional<float> read_float(std::string_view text);
// An optional '+' and one or more decimal digits, no larger than the type allows.
std::optional<std::uint32_t> read_u32(std::string_view text);
std::optional<std::uint64_t> read_u64(std::string_view text);

// Unicode white space at both ends removed (the text is UTF-8).
std::string_view trim(std::string_view text);
// The pieces between runs of Unicode white space; no empty pieces.
std::vector<std::string_view> split_whitespace(std::string_view text);

}  // namespace morvath::metadata
