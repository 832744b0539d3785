#pragma once
// The render pipelines of one (sample count, format) pair. Masks are an 8-bit
// stencil with four states per pipeline; four blend modes are the pipeline's
// blend state, nine are shaders.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "gpu/device.hpp"
#include "render/gpu/guarded_mutex.hpp"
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
enum class ComplexBlend : std::uint8_t {
  Multiply,
  Lighten,
  Darken,
  Difference,
  Invert,
  Alpha,
  Erase,
  Overlay,
  HardLight
};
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
// and one per MaskState. The four mask-state pipelines are made on the first
// pass that draws in each state: a movie without masks never pays for them, and
// a start-up builds one pipeline per family its first frame uses, not five.
class MaskedPipeline {
public:
  static base::Result<MaskedPipeline, ::gpu::Error> build(const ::gpu::Device& device,
                                                          const MaskedPipelineDescription& description);
  // Pipelines that are not mask states of one another (the opaque bitmaps'
  // pair), each reached with `at`.
  static MaskedPipeline of(std::vector<::gpu::RenderPipeline> pipelines);

  const ::gpu::RenderPipeline& stencilless() const { return pipelines_[0]; }
  const ::gpu::RenderPipeline& at(std::size_t index) const { return pipelines_[index]; }
  // Made on first use; a failure is returned again by the next call, which tries again.
  base::Result<const ::gpu::RenderPipeline*, ::gpu::Error> for_mask_state(MaskState state) const;
  // Makes every mask state's pipeline.
  base::Result<void, ::gpu::Error> build_mask_states() const;
  // The pipelines made so far.
  std::vector<const ::gpu::RenderPipeline*> built() const;

private:
  struct MaskStates {
    GuardedMutex mutex{"MaskedPipeline should not be already locked"};
    std::array<std::optional<::gpu::RenderPipeline>, kMaskStateCount> pipelines;
  };

  // Both absent for a pair made with `of`.
  std::optional<::gpu::Device> device_;
  MaskedPipelineDescription description_;
  std::vector<::gpu::RenderPipeline> pipelines_;
  std::unique_ptr<MaskStates> mask_states_;
};

// The families of a set, each built on its first use, so that start-up does
// not pay for the pipelines of blend modes and masks a movie never uses.
#define OSTREL_RENDER_GPU_PIPELINE_FAMILIES(X)                                                                    \
  X(Color)                                                                                                        \
  X(Lines) X(BitmapOpaque) X(BitmapNormal) X(BitmapAdd) X(BitmapSubtract) X(BitmapScreen) X(Gradient) X(Multiply) \
      X(Lighten) X(Darken) X(Difference) X(Invert) X(Alpha) X(Erase) X(Overlay) X(HardLight) X(AlphaMask)

enum class PipelineFamily : std::uint8_t {
#define OSTREL_RENDER_GPU_FAMILY_ENUM(name) name,
  OSTREL_RENDER_GPU_PIPELINE_FAMILIES(OSTREL_RENDER_GPU_FAMILY_ENUM)
#undef OSTREL_RENDER_GPU_FAMILY_ENUM
};
inline constexpr std::size_t kPipelineFamilyCount = 18;
static_assert(kPipelineFamilyCount == static_cast<std::size_t>(PipelineFamily::AlphaMask) + 1);

class Pipelines {
public:
  // Makes the pipeline layouts; the pipelines themselves come on first use.
  static base::Result<std::shared_ptr<Pipelines>, ::gpu::Error> create(const ::gpu::Device& device,
                                                                       const Shaders& shaders,
                                                                       ::gpu::TextureFormat format,
                                                                       std::uint32_t sample_count,
                                                                       const BindLayouts& layouts);

  // The family's pipelines: a MaskedPipeline, or for BitmapOpaque the pair
  // (bitmap_opaque, bitmap_opaque_dummy_stencil).
  base::Result<const MaskedPipeline*, ::gpu::Error> family(PipelineFamily family) const;

  base::Result<const MaskedPipeline*, ::gpu::Error> color() const { return family(PipelineFamily::Color); }
  base::Result<const MaskedPipeline*, ::gpu::Error> lines() const { return family(PipelineFamily::Lines); }
  base::Result<const MaskedPipeline*, ::gpu::Error> gradient() const { return family(PipelineFamily::Gradient); }
  base::Result<const MaskedPipeline*, ::gpu::Error> alpha_mask() const { return family(PipelineFamily::AlphaMask); }
  base::Result<const MaskedPipeline*, ::gpu::Error> bitmap(PipelineBlend blend) const;
  base::Result<const MaskedPipeline*, ::gpu::Error> complex_blend(ComplexBlend blend) const;
  // Late saturation, red, green and blue written, no stencil.
  base::Result<const ::gpu::RenderPipeline*, ::gpu::Error> bitmap_opaque() const;
  // Early saturation, with a stencil attachment that it never tests or writes.
  base::Result<const ::gpu::RenderPipeline*, ::gpu::Error> bitmap_opaque_dummy_stencil() const;

  // Every family with every mask state; the number of pipelines of the set.
  base::Result<std::size_t, ::gpu::Error> build_all() const;
  std::size_t built_pipeline_count() const;

  struct Layouts {
    ::gpu::PipelineLayout color;
    ::gpu::PipelineLayout bitmap;
    ::gpu::PipelineLayout gradient;
    ::gpu::PipelineLayout blend;
    ::gpu::PipelineLayout alpha_mask;
  };
  Pipelines(::gpu::Device device, Shaders shaders, ::gpu::TextureFormat format, std::uint32_t sample_count,
            Layouts layouts);

private:
  base::Result<MaskedPipeline, ::gpu::Error> build(PipelineFamily family) const;

  ::gpu::Device device_;
  Shaders shaders_;
  ::gpu::TextureFormat format_;
  std::uint32_t sample_count_;
  Layouts layouts_;
  mutable GuardedMutex mutex_{"Pipelines should not be already locked"};
  mutable std::array<std::optional<MaskedPipeline>, kPipelineFamilyCount> families_;
};

// The plain texture copy: copy shader, replace blending, no stencil.
base::Result<::gpu::RenderPipeline, ::gpu::Error> create_copy_pipeline(const ::gpu::Device& device,
                                                                       const Shaders& shaders,
                                                                       const BindLayouts& layouts,
                                                                       ::gpu::TextureFormat format,
                                                                       std::uint32_t sample_count);

// The resolve as a draw: the resolve shader into a single-sample target, replace blending.
base::Result<::gpu::RenderPipeline, ::gpu::Error> create_resolve_pipeline(const ::gpu::Device& device,
                                                                          const Shaders& shaders,
                                                                          const BindLayouts& layouts,
                                                                          ::gpu::TextureFormat format);

}  // namespace render::gpu
