#pragma once
// The module paths under which drawings, shape definitions and morph shapes log.
#include <string_view>

namespace kestrune {

inline constexpr std::string_view LOG_TARGET_DRAWING = "kestrune_core::drawing";
inline constexpr std::string_view LOG_TARGET_GRAPHIC = "kestrune_core::display_object::graphic";
inline constexpr std::string_view LOG_TARGET_MORPH_SHAPE = "kestrune_core::display_object::morph_shape";

}  // namespace kestrune
