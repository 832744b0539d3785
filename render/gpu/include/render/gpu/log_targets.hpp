#pragma once
// The module paths under which the GPU backend logs.
#include <string_view>

namespace render::gpu {

inline constexpr std::string_view LOG_TARGET_BACKEND = "kestrune_render_gpu::backend";
inline constexpr std::string_view LOG_TARGET_TARGET = "kestrune_render_gpu::target";
inline constexpr std::string_view LOG_TARGET_FILTERS = "kestrune_render_gpu::filters";

}  // namespace render::gpu
