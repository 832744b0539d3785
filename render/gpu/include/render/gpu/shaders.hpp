#pragma once
// The renderer's shader modules: two prefixes and twenty bodies, compiled once
// per device. A module's source is its prefix, a line feed, then its body.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/fatal.hpp"
#include "gpu/device.hpp"

namespace render::gpu {

enum class ShaderPrefix : std::uint8_t { Common, Filter };

// X(member, label, prefix), in the order Shaders holds them. The nine blend
// modules follow ComplexBlend's order.
#define OSTREL_RENDER_GPU_SHADERS(X)                    \
  X(color, "color", Common)                             \
  X(bitmap, "bitmap", Common)                           \
  X(gradient, "gradient", Common)                       \
  X(copy, "copy", Common)                               \
  X(alpha_mask, "alpha mask", Common)                   \
  X(resolve, "resolve", Common)                         \
  X(blend_multiply, "blend multiply", Common)           \
  X(blend_lighten, "blend lighten", Common)             \
  X(blend_darken, "blend darken", Common)               \
  X(blend_difference, "blend difference", Common)       \
  X(blend_invert, "blend invert", Common)               \
  X(blend_alpha, "blend alpha", Common)                 \
  X(blend_erase, "blend erase", Common)                 \
  X(blend_overlay, "blend overlay", Common)             \
  X(blend_hardlight, "blend hardlight", Common)         \
  X(color_matrix_filter, "color matrix filter", Filter) \
  X(blur_filter, "blur filter", Filter)                 \
  X(glow_filter, "glow filter", Filter)                 \
  X(bevel_filter, "bevel filter", Filter)               \
  X(displacement_map_filter, "displacement map filter", Filter)

enum class ShaderId : std::uint8_t {
#define OSTREL_RENDER_GPU_SHADER_ENUM(member, label, prefix) member,
  OSTREL_RENDER_GPU_SHADERS(OSTREL_RENDER_GPU_SHADER_ENUM)
#undef OSTREL_RENDER_GPU_SHADER_ENUM
};
inline constexpr std::size_t kShaderCount = 20;
inline constexpr std::size_t kComplexBlendCount = 9;

// The full GLSL source of a module (prefix + "\n" + body).
std::string shader_source(ShaderId id);
std::string_view shader_label(ShaderId id);

struct Shaders {
  static base::Result<Shaders, ::gpu::Error> create(const ::gpu::Device& device);

#define OSTREL_RENDER_GPU_SHADER_MEMBER(member, label, prefix) ::gpu::ShaderModule member;
  OSTREL_RENDER_GPU_SHADERS(OSTREL_RENDER_GPU_SHADER_MEMBER)
#undef OSTREL_RENDER_GPU_SHADER_MEMBER

  const ::gpu::ShaderModule& module(ShaderId id) const;
  // The blend module of a ComplexBlend value (0 Multiply ... 8 HardLight).
  const ::gpu::ShaderModule& blend(std::size_t complex_blend) const;
};

}  // namespace render::gpu
