#pragma once
// UTF-8 helpers and the engine's unit case maps.
//
// The case maps are the engine's own fixed tables, not the Unicode case
// mappings: scripts depend on their exact answers (for instance U+03A2 lowers
// to U+03C2, and U+00B5 has no upper-case form).
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "wstr/common.hpp"

namespace wstr::utils {

// One entry of a case table: a unit and its mapped unit.
struct CasePair {
  std::uint16_t from;
  std::uint16_t to;
};

// The tables, sorted by `from` (739 and 709 pairs).
std::span<const CasePair> lower_case_table();
std::span<const CasePair> upper_case_table();

std::uint16_t to_lower_slow(std::uint16_t unit);
std::uint16_t to_upper_slow(std::uint16_t unit);

inline std::uint16_t to_lower_unit(std::uint16_t unit) {
  if (unit < 0x80) return (unit >= 'A' && unit <= 'Z') ? unit + 32 : unit;
  return to_lower_slow(unit);
}
inline std::uint16_t to_upper_unit(std::uint16_t unit) {
  if (unit < 0x80) return (unit >= 'a' && unit <= 'z') ? unit - 32 : unit;
  return to_upper_slow(unit);
}

// The longest prefix of bytes below 0x80, and the rest.
std::pair<std::span<const std::uint8_t>, std::span<const std::uint8_t>> split_ascii_prefix(
    std::span<const std::uint8_t> bytes);
inline std::pair<std::string_view, std::string_view> split_ascii_prefix(std::string_view text) {
  auto [prefix, rest] = split_ascii_prefix(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  return {text.substr(0, prefix.size()), text.substr(prefix.size())};
}

// The index after the character that starts at `i` (a surrogate pair of a wide
// string counts as one character); at or past the end, the length.
std::uint32_t next_char_boundary(WStr s, std::uint32_t i);

constexpr bool is_high_surrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool is_low_surrogate(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace wstr::utils
