#pragma once
// What every bitmap filter pass shares: the region it reads (FilterInput), the
// encoder, pool and belt it records with (FilterContext), and the GPU objects of
// one filter shader (FilterProgram): its layouts, one vertex and one uniform
// buffer rewritten before every pass, and a pipeline per sample count.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "gpu/device.hpp"
#include "gpu/staging_belt.hpp"
#include "render/gpu/guarded_mutex.hpp"
#include "render/gpu/shaders.hpp"

namespace render::gpu {

class CommandTarget;
class Descriptors;
class TexturePool;

// The region of a texture a filter reads: (x, y) its top-left corner, and its size.
struct FilterInput {
  ::gpu::Texture texture;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Where filter passes are recorded; the caller submits the encoder.
struct FilterContext {
  Descriptors& descriptors;
  TexturePool& texture_pool;
  ::gpu::CommandEncoder& encoder;
  ::gpu::StagingBelt& belt;
};

// A point in texture coordinates, or an offset in pixels.
struct FilterPoint {
  float x = 0;
  float y = 0;
  bool operator==(const FilterPoint&) const = default;
};
// Four corners in the order top-left, top-right, bottom-right, bottom-left.
using FilterCorners = std::array<FilterPoint, 4>;

// The quad's positions in texture space, in corner order.
inline constexpr FilterCorners kFilterPositions = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

// The region's corners, shifted by `offset` pixels, as coordinates of the whole
// input texture: what a pass reading the input texture samples.
FilterCorners texture_corners(const FilterInput& input, FilterPoint offset = {});
// The same corners as coordinates of a texture of the region's own size (a
// filter's intermediate target): the region's corner is its (0, 0).
FilterCorners region_corners(const FilterInput& input, FilterPoint offset = {});
// Where glow and bevel read their blurred alpha: a blur's target has the
// region's size, while an unblurred input is the whole texture.
inline FilterCorners blurred_corners(const FilterInput& input, FilterPoint offset, bool blur_is_region) {
  return blur_is_region ? region_corners(input, offset) : texture_corners(input, offset);
}

// A vertex of the passes that read one texture: position and uv.
struct FilterVertex {
  FilterPoint position;
  FilterPoint uv;
};
static_assert(sizeof(FilterVertex) == 16);
// The quad over the whole target, reading the input's region.
std::array<FilterVertex, 4> input_vertices(const FilterInput& input);

// The pipeline slot of a sample count (its base-2 logarithm). Any count that is
// not a power of two from 1 to 16 is a programming error.
std::size_t filter_pipeline_slot(std::uint32_t sample_count);

// How one filter shader binds and what its passes upload.
struct FilterProgramLayout {
  std::string_view label;
  ShaderId shader;
  std::vector<::gpu::BindGroupLayoutEntry> entries;  // group 0
  std::uint32_t vertex_attributes = 2;               // float pairs per vertex, at locations 0...
  std::uint64_t uniform_size = 0;

  std::uint64_t vertex_stride() const { return std::uint64_t{vertex_attributes} * 8; }
  std::uint64_t vertex_size() const { return vertex_stride() * 4; }
};

class FilterProgram {
public:
  static constexpr std::size_t kPipelineSlots = 5;  // sample counts 1, 2, 4, 8, 16

  static base::Result<FilterProgram, ::gpu::Error> create(const ::gpu::Device& device, const Shaders& shaders,
                                                          FilterProgramLayout layout);

  // The pipeline for the sample count, made by the first request and then kept;
  // concurrent first requests wait for the one creation.
  base::Result<const ::gpu::RenderPipeline*, ::gpu::Error> pipeline(const Descriptors& descriptors,
                                                                    std::uint32_t sample_count) const;
  bool has_pipeline(std::uint32_t sample_count) const;

  // Uploads through the belt; the value's size must be the buffer's.
  base::Result<void, ::gpu::Error> write_uniform(FilterContext& context, std::span<const std::byte> bytes) const;
  base::Result<void, ::gpu::Error> write_vertices(FilterContext& context, std::span<const std::byte> bytes) const;

  const FilterProgramLayout& layout() const { return layout_; }

  ::gpu::BindGroupLayout bind_group_layout;
  ::gpu::PipelineLayout pipeline_layout;
  ::gpu::Buffer vertex_buffer;
  ::gpu::Buffer uniform_buffer;
  std::uint64_t vertex_size = 0;
  std::uint64_t uniform_size = 0;

private:
  struct Slots {
    GuardedMutex mutex{"Filter pipelines should not be already locked"};
    std::array<std::optional<::gpu::RenderPipeline>, kPipelineSlots> pipelines;
  };

  FilterProgram(FilterProgramLayout layout, ::gpu::ShaderModule module, ::gpu::BindGroupLayout group_layout,
                ::gpu::PipelineLayout pipeline_layout, ::gpu::Buffer vertices, ::gpu::Buffer uniforms);

  FilterProgramLayout layout_;
  ::gpu::ShaderModule module_;
  std::unique_ptr<Slots> slots_;
};

// Bytes of a trivially copyable record, for the upload calls.
template <class T>
std::span<const std::byte> filter_bytes(const T& value) {
  return std::as_bytes(std::span<const T>(&value, 1));
}

}  // namespace render::gpu
