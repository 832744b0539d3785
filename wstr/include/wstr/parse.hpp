#pragma once
// Integer parsing of engine strings. The radix must be from 2 to 36 (callers
// pass constants; anything else is fatal). No white space and no unit of 256 or
// more is accepted; a sign is looked for only in the first unit.
#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "wstr/common.hpp"

namespace wstr {

struct ParseIntError {
  std::string_view message() const { return "failed to parse integer"; }
  friend bool operator==(const ParseIntError&, const ParseIntError&) = default;
};

// An optional sign and digits, accumulated in wrapping 32-bit arithmetic, so
// every digit string gives its value modulo 2^32 read as signed.
base::Result<std::int32_t, ParseIntError> parse_i32_wrapping(WStr s, std::uint32_t radix);
// An optional "+" and digits; an overflow fails.
base::Result<std::uint32_t, ParseIntError> parse_u32_radix(WStr s, std::uint32_t radix);
base::Result<std::uint64_t, ParseIntError> parse_usize_radix(WStr s, std::uint32_t radix);

}  // namespace wstr
