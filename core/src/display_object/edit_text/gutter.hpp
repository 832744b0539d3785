#pragma once
// The margin between a text field's bounds and its text area.

#include <cstdint>

namespace kestrune {

inline constexpr std::int32_t GUTTER = 40;  // twips on each side
inline constexpr std::int32_t GUTTERS = 2 * GUTTER;

}  // namespace kestrune
