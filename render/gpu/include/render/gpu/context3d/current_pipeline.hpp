#pragma once
// CurrentPipeline: every piece of Stage3D state a render pipeline or its bind
// group depends on, with one dirty flag. A draw turns it, when dirty, into a new
// pipeline and bind group; only the program's shader modules are cached.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "gpu/bind_group.hpp"
#include "gpu/buffer.hpp"
#include "gpu/pipeline.hpp"
#include "gpu/texture.hpp"
#include "render/context3d.hpp"
#include "render/gpu/context3d/fault.hpp"
#include "render/gpu/context3d/shader_pair.hpp"

namespace render::gpu {

class Descriptors;
class TextureWrapper;
class VertexBufferWrapper;

inline constexpr std::uint64_t kVertexUniformsSize = 128 * 16;
inline constexpr std::uint64_t kFragmentUniformsSize = 28 * 16;

struct BoundTexture {
  std::shared_ptr<TextureWrapper> texture;
  ::gpu::TextureView view;  // a cube view of six layers when is_cube
  bool is_cube = false;
};

// What SetVertexBufferAt bound to one attribute register.
struct VertexAttribute {
  std::shared_ptr<VertexBufferWrapper> buffer;
  std::uint32_t offset = 0;  // in 32-bit words from the start of a vertex
  Context3DVertexBufferFormat format = Context3DVertexBufferFormat::Float4;
};
using VertexAttributes = std::array<std::optional<VertexAttribute>, 8>;

// Why a pipeline could not be built for a draw.
struct RebuildError {
  Context3DFault fault;
  std::string message;
};

struct RebuiltPipeline {
  ::gpu::RenderPipeline pipeline;
  ::gpu::BindGroup bind_group;
};

class CurrentPipeline {
public:
  CurrentPipeline(::gpu::Buffer vertex_uniforms, ::gpu::Buffer fragment_uniforms)
      : vertex_uniforms_(std::move(vertex_uniforms)), fragment_uniforms_(std::move(fragment_uniforms)) {}

  // The program's declared sampler settings replace the stored ones.
  void set_shaders(std::optional<std::shared_ptr<ShaderPairAgal>> program);
  // Nothing when not dirty; the dirty flag is cleared even when the build fails.
  base::Result<std::optional<RebuiltPipeline>, RebuildError> rebuild_pipeline(Descriptors& descriptors,
                                                                              const VertexAttributes& attributes);

  // Each setter marks the state dirty when the value changes (or always, where
  // a change cannot be seen cheaply).
  void set_texture(std::uint32_t sampler, std::optional<BoundTexture> texture);
  void set_sampler_state(std::uint32_t sampler, SamplerSetting setting);
  void set_color_mask(std::uint32_t mask);
  void set_depth_test(bool write, ::gpu::CompareFunction compare);
  void set_blend(::gpu::BlendComponent color, ::gpu::BlendComponent alpha);
  void set_culling(Context3DTriangleFace face);
  void set_stencil_faces(::gpu::StencilFaceState front, ::gpu::StencilFaceState back);
  void set_stencil_masks(std::uint32_t read, std::uint32_t write);
  void set_stencil_reference(std::uint32_t reference) { stencil_reference_ = reference; }
  void set_target(bool has_depth, std::uint32_t sample_count, ::gpu::TextureFormat format);
  void mark_dirty() { dirty_ = true; }

  bool dirty() const { return dirty_; }
  const std::array<std::optional<BoundTexture>, 8>& bound_textures() const { return bound_textures_; }
  const std::array<SamplerSetting, 8>& sampler_states() const { return sampler_states_; }
  const std::optional<std::shared_ptr<ShaderPairAgal>>& program() const { return program_; }
  std::uint32_t color_write_mask() const { return color_write_mask_; }
  ::gpu::BlendComponent color_blend() const { return color_blend_; }
  ::gpu::BlendComponent alpha_blend() const { return alpha_blend_; }
  const ::gpu::StencilFaceState& stencil_front() const { return stencil_front_; }
  const ::gpu::StencilFaceState& stencil_back() const { return stencil_back_; }
  std::uint32_t stencil_reference() const { return stencil_reference_; }
  std::uint32_t sample_count() const { return sample_count_; }
  bool has_depth_texture() const { return has_depth_texture_; }
  const ::gpu::Buffer& vertex_uniforms() const { return vertex_uniforms_; }
  const ::gpu::Buffer& fragment_uniforms() const { return fragment_uniforms_; }

  // The last descriptor built, for inspection.
  const std::optional<::gpu::RenderPipelineDescriptor>& last_descriptor() const { return last_descriptor_; }
  const std::vector<::gpu::BindGroupEntry>& last_entries() const { return last_entries_; }

private:
  base::Result<std::optional<RebuiltPipeline>, RebuildError> build_pipeline(Descriptors& descriptors,
                                                                            const VertexAttributes& attributes);

  std::array<std::optional<BoundTexture>, 8> bound_textures_;
  ::gpu::StencilFaceState stencil_front_;
  ::gpu::StencilFaceState stencil_back_;
  std::uint32_t stencil_read_mask_ = 0xFFFFFFFFu;
  std::uint32_t stencil_write_mask_ = 0xFFFFFFFFu;
  std::array<SamplerSetting, 8> sampler_states_{};
  ::gpu::Buffer vertex_uniforms_;
  ::gpu::Buffer fragment_uniforms_;
  std::optional<std::shared_ptr<ShaderPairAgal>> program_;
  ::gpu::BlendComponent color_blend_;
  ::gpu::BlendComponent alpha_blend_;
  ::gpu::CompareFunction depth_compare_ = ::gpu::CompareFunction::LessEqual;
  ::gpu::TextureFormat target_format_ = ::gpu::TextureFormat::Rgba8Unorm;
  std::uint32_t color_write_mask_ = 15;
  std::uint32_t stencil_reference_ = 0;
  std::uint32_t sample_count_ = 1;
  bool has_depth_texture_ = false;
  bool depth_write_ = true;
  Context3DTriangleFace culling_ = Context3DTriangleFace::None;
  bool dirty_ = true;
  std::optional<::gpu::RenderPipelineDescriptor> last_descriptor_;
  std::vector<::gpu::BindGroupEntry> last_entries_;
};

// The shared sampler for a setting (the mipmap code is not used).
const ::gpu::Sampler& context3d_sampler(const Descriptors& descriptors, SamplerSetting setting);

}  // namespace render::gpu
