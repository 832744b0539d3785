#pragma once
// The module paths under which the renderer logs.
#include <string_view>

namespace render {

inline constexpr std::string_view LOG_TARGET = "kestrune_render";
inline constexpr std::string_view LOG_TARGET_TESSELLATOR = "kestrune_render::tessellator";
inline constexpr std::string_view LOG_TARGET_BITMAP = "kestrune_render::utils";

}  // namespace render
