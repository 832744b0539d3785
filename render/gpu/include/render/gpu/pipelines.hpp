#pragma once
// The render pipelines of one (sample count, format) pair. Masks are an 8-bit
// stencil with four states per pipeline; four blend modes are the pipeline's
// blend state, nine are shaders.
#include <array>
#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "gpu/device.hpp"
#include "render/gpu/shaders.hpp"

namespace render::gpu {

struct BindLayouts;

enum class MaskState : std::uint8_t { NoMask, DrawMaskStencil, DrawMaskedContent, ClearMaskStencil };
inline constexpr std::size_t kMaskStateCount = 4;

// Blend modes done by the pipeline's fixed-function blend state.
enum class PipelineBlend : std::uint8_t { Normal, Add, Subtract, Screen };
inline constexpr std::size_t kPipelineBlendCount = 4;
::gpu::BlendState pipeline_blend_state(PipelineBlend blend);

// Blend modes done by a shader; the value indexes the blend modules.
enum class ComplexBlend : std::uint8_t { Multiply, Lighten, Darken, Difference, Invert, Alpha, Erase, Overlay, HardLight };
static_assert(kComplexBlendCount == static_cast<std::size_t>(ComplexBlend::HardLight) + 1);

// Vertex buffers of the pipelines: 8-byte positions, and 24-byte positions with colours.
::gpu::VertexBufferLayout position_layout();
::gpu::VertexBufferLayout position_color_layout();

struct MaskedPipelineDescription {
  ::gpu::TextureFormat format = ::gpu::TextureFormat::Rgba8Unorm;
  std::uint32_t sample_count = 1;
  const ::gpu::ShaderModule* module = nullptr;
  std::vector<::gpu::VertexBufferLayout> vertex_buffers;
  const ::gpu::PipelineLayout* layout = nullptr;
  ::gpu::BlendState blend;
  ::gpu::PrimitiveTopology topology = ::gpu::PrimitiveTopology::TriangleList;
};

// One pipeline for passes without a stencil attachment (every colour written)
// and one per MaskState.
struct MaskedPipeline {
  static base::Result<MaskedPipeline, ::gpu::Error> build(const ::gpu::Device& device,
                                                          const MaskedPipelineDescription& description);

  const ::gpu::RenderPipeline& stencilless() const { return pipelines[0]; }
  const ::gpu::RenderPipeline& for_mask_state(MaskState state) const {
    return pipelines[1 + static_cast<std::size_t>(state)];
  }

  std::vector<::gpu::RenderPipeline> pipelines;  // stencilless, then the four mask states
};

struct Pipelines {
  static base::Result<Pipelines, ::gpu::Error> create(const ::gpu::Device& device, const Shaders& shaders,
                                                      ::gpu::TextureFormat format, std::uint32_t sample_count,
                                                      const BindLayouts& layouts);

  MaskedPipeline color;
  MaskedPipeline lines;
  ::gpu::RenderPipeline bitmap_opaque;
  ::gpu::RenderPipeline bitmap_opaque_dummy_stencil;
  std::vector<MaskedPipeline> bitmap;         // by PipelineBlend
  MaskedPipeline gradient;
  std::vector<MaskedPipeline> complex_blend;  // by ComplexBlend
  MaskedPipeline alpha_mask;

  const MaskedPipeline& bitmap_for(PipelineBlend blend) const { return bitmap[static_cast<std::size_t>(blend)]; }
  const MaskedPipeline& complex_blend_for(ComplexBlend blend) const {
    return complex_blend[static_cast<std::size_t>(blend)];
  }
};

// The plain texture copy: copy shader, replace blending, no stencil.
base::Result<::gpu::RenderPipeline, ::gpu::Error> create_copy_pipeline(const ::gpu::Device& device,
                                                                      const Shaders& shaders,
                                                                      const BindLayouts& layouts,
                                                                      ::gpu::TextureFormat format,
                                                                      std::uint32_t sample_count);

}  // namespace render::gpu
