#pragma once
// What an adapter can do: optional features and numeric limits. A device is made
// with required limits; asking for more than the adapter offers fails.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gpu/error.hpp"

namespace gpu {

enum class Features : std::uint64_t {
  None = 0,
  TextureCompressionBc = 1 << 0,
  // r32float, rg32float and rgba32float can be sampled with linear filtering.
  Float32Filterable = 1 << 1,
  // Per-format sample counts and flags may go beyond the portable baseline.
  TextureAdapterSpecificFormatFeatures = 1 << 2,
  Depth32FloatStencil8 = 1 << 3,
};
constexpr Features operator|(Features a, Features b) {
  return static_cast<Features>(static_cast<std::uint64_t>(a) | static_cast<std::uint64_t>(b));
}
constexpr Features operator&(Features a, Features b) {
  return static_cast<Features>(static_cast<std::uint64_t>(a) & static_cast<std::uint64_t>(b));
}
constexpr Features without(Features a, Features b) {
  return static_cast<Features>(static_cast<std::uint64_t>(a) & ~static_cast<std::uint64_t>(b));
}
constexpr bool contains(Features set, Features flag) { return (set & flag) == flag; }
// "TEXTURE_COMPRESSION_BC | FLOAT32_FILTERABLE", or "(none)".
std::string features_to_string(Features features);

// The numeric limits, as the abstraction's portable set names them. Values marked
// "max" are upper bounds (a larger value is better); "min" alignments are lower
// bounds (a smaller value is better).
#define OSTREL_GPU_LIMITS(X)                                 \
  X(max_texture_dimension_1d, 8192, max)                     \
  X(max_texture_dimension_2d, 8192, max)                     \
  X(max_texture_dimension_3d, 2048, max)                     \
  X(max_texture_array_layers, 256, max)                      \
  X(max_bind_groups, 4, max)                                 \
  X(max_bindings_per_bind_group, 1000, max)                  \
  X(max_dynamic_uniform_buffers_per_pipeline_layout, 8, max) \
  X(max_dynamic_storage_buffers_per_pipeline_layout, 4, max) \
  X(max_sampled_textures_per_shader_stage, 16, max)          \
  X(max_samplers_per_shader_stage, 16, max)                  \
  X(max_storage_buffers_per_shader_stage, 8, max)            \
  X(max_uniform_buffers_per_shader_stage, 12, max)           \
  X(max_uniform_buffer_binding_size, 65536, max)             \
  X(max_storage_buffer_binding_size, 134217728, max)         \
  X(max_vertex_buffers, 8, max)                              \
  X(max_buffer_size, 268435456, max)                         \
  X(max_vertex_attributes, 16, max)                          \
  X(max_vertex_buffer_array_stride, 2048, max)               \
  X(min_uniform_buffer_offset_alignment, 256, min)           \
  X(min_storage_buffer_offset_alignment, 256, min)           \
  X(max_inter_stage_shader_components, 60, max)              \
  X(max_color_attachments, 8, max)                           \
  X(max_color_attachment_bytes_per_sample, 32, max)

struct Limits {
#define OSTREL_GPU_LIMIT_FIELD(name, default_value, kind) std::uint64_t name = default_value;
  OSTREL_GPU_LIMITS(OSTREL_GPU_LIMIT_FIELD)
#undef OSTREL_GPU_LIMIT_FIELD

  // The portable defaults above.
  static Limits defaults() { return {}; }
  // The first limit of `required` that these limits do not satisfy, as a message.
  std::optional<std::string> first_unsatisfied(const Limits& required) const;
};
// "Limits { max_texture_dimension_1d: 8192, ... }".
std::string limits_to_string(const Limits& limits);

}  // namespace gpu
