#pragma once
// The GPU record of one SVG face: the static, dynamic and fade pipelines, their
// layouts, the fade sampler and the one quad every draw of the face shares. Made
// for a device and a surface format when a face starts and again at every resize;
// shared by the preparation, its workers, the renderer and the loading indicator.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.hpp"
#include "gpu/bind_group.hpp"
#include "gpu/buffer.hpp"
#include "gpu/device.hpp"
#include "gpu/format.hpp"
#include "gpu/pipeline.hpp"
#include "gpu/sampler.hpp"
#include "morvath/renderer_error.hpp"

namespace morvath::renderer::svg {

// Which pipeline an element renderer draws with.
enum class PipelineKind : std::uint8_t { Static = 0, Dynamic = 1, Fade = 2 };

// The vertex format of all three shaders: position x, y, z in clip space, then
// texture u, v (v grows downwards); 20 bytes.
struct Vertex {
  float x, y, z;
  float u, v;
};
static_assert(sizeof(Vertex) == 20);
using Quad = std::array<Vertex, 4>;
static_assert(sizeof(Quad) == 80);

inline constexpr std::array<std::uint16_t, 6> kQuadIndices{0, 1, 2, 0, 2, 3};

// The quad from (-sx, -sy) to (sx, sy) in clip space, the whole texture on it.
Quad centred_quad(float sx, float sy);
// An image of `image_aspect` contained and centred in a target of
// `target_aspect` (letterboxed, never cropped).
Quad letterbox_quad(float target_aspect, float image_aspect);
// A rectangle in window pixels (y downwards) as a quad in a window of that size.
Quad pixel_rect_quad(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                     std::uint32_t window_width, std::uint32_t window_height);

struct FadePipeline {
  gpu::RenderPipeline pipeline;
  gpu::BindGroupLayout digits_layout;   // "Fade Digits Layout": the two glyph textures and the sampler
  gpu::BindGroupLayout uniform_layout;  // "Fade Uniform Layout": the Fade uniform
  gpu::Sampler sampler;                 // "Fade Sampler"

  [[nodiscard]] static RendererResult<FadePipeline> create(const gpu::Device& device, gpu::TextureFormat format);
};

struct SvgPipelines {
  gpu::RenderPipeline static_pipeline;
  gpu::RenderPipeline dynamic_pipeline;
  std::shared_ptr<const FadePipeline> fade;
  gpu::Buffer vertex_buffer;  // "Vertex Buffer": one quad, rewritten with the letterbox
  gpu::Buffer index_buffer;   // "Index Buffer": kQuadIndices
  gpu::BindGroupLayout texture_layout;
  gpu::BindGroupLayout transform_layout;  // "transform_bind_group_layout"

  // The shaders are ours and fixed, so a failure here means the device cannot do
  // what every face needs; the text says which object failed.
  [[nodiscard]] static RendererResult<std::shared_ptr<const SvgPipelines>> create(const gpu::Device& device,
                                                                                  gpu::TextureFormat format);

  // The pipeline for an element renderer's kind (a kind beyond Fade counts as static).
  const gpu::RenderPipeline& pipeline(std::uint8_t kind) const;
};

}  // namespace morvath::renderer::svg
