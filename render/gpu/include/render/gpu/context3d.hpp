#pragma once
// GpuContext3D: the GPU backend's Stage3D context. Buffers, textures and
// programs are handles of its own types; every state change, upload and draw
// arrives as one command. Uploads are recorded into an open encoder that the
// next draw submits with its render pass; present swaps the two back-buffer
// sets. Draws are recorded in order into the one open encoder and submitted in
// batches: at present (so the presented image is complete before the stage
// draws it) and after every kMaxPendingDraws draws. Used from the player thread
// only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gpu/command_encoder.hpp"
#include "gpu/staging_belt.hpp"
#include "gpu/texture.hpp"
#include "render/context3d.hpp"
#include "render/gpu/buffer_pool.hpp"
#include "render/gpu/context3d/current_pipeline.hpp"
#include "render/gpu/context3d/fault.hpp"
#include "render/gpu/context3d/shader_pair.hpp"

namespace render::gpu {

class Descriptors;

inline constexpr std::uint64_t kContext3DStagingChunkSize = 1024;
// Draws recorded into one command buffer before it is submitted without waiting
// for present; bounds what a script that never presents keeps recorded.
inline constexpr std::uint32_t kMaxPendingDraws = 64;
// No profile makes textures or back buffers wider or taller than this; it also
// keeps a script from asking for gigabytes through one call.
inline constexpr std::uint64_t kMaxContext3DDimension = 4096;

class IndexBufferWrapper final : public TypedHandle<IndexBufferWrapper, IndexBuffer3DHandleImpl> {
public:
  std::string debug() const override;
  std::uint32_t num_indices = 0;
  // Absent when the device could not hold the buffer: every use is refused.
  std::optional<::gpu::Buffer> buffer;
  // The bytes uploaded so far, so that a write of whole words keeps the indices
  // around the new ones.
  std::vector<std::uint8_t> mirror;
};

class VertexBufferWrapper final : public TypedHandle<VertexBufferWrapper, VertexBuffer3DHandleImpl> {
public:
  std::string debug() const override;
  std::uint32_t num_vertices = 0;
  std::uint8_t data32_per_vertex = 0;
  std::optional<::gpu::Buffer> buffer;
  std::uint64_t size() const { return std::uint64_t{num_vertices} * data32_per_vertex * 4; }
};

class TextureWrapper final : public TypedHandle<TextureWrapper, Texture3DHandleImpl> {
public:
  explicit TextureWrapper(::gpu::Texture texture) : texture(std::move(texture)) {}
  std::string debug() const override;
  std::uint32_t width() const override { return texture.width(); }
  std::uint32_t height() const override { return texture.height(); }
  ::gpu::Texture texture;
};

// One of the two sets present swaps.
struct BackBufferSet {
  std::optional<TextureAndView> color;
  std::optional<TextureAndView> depth;
  std::optional<TextureAndView> resolve;
};

struct Context3DSize {
  std::uint32_t width = 0, height = 0, layers = 1;
};

struct Context3DClear {
  double red = 0, green = 0, blue = 0, alpha = 0;
  float depth = 1;
  std::uint32_t stencil = 0;
  std::uint32_t mask = 0;
};

// GPU format of a Stage3D texture format.
::gpu::TextureFormat context3d_texture_format(Context3DTextureFormat format);
// The largest supported power of two not above anti_alias (1 below 2).
std::uint32_t context3d_sample_count(std::uint32_t anti_alias, const ::gpu::TextureFormatFeatures& features);

class GpuContext3D final : public RenderContext3D {
public:
  static base::Result<std::unique_ptr<GpuContext3D>, ::gpu::Error> create(std::shared_ptr<Descriptors> descriptors,
                                                                          Context3DProfile profile);

  TypeId type_id() const override { return type_id_of<GpuContext3D>(); }
  Context3DProfile profile() const override { return profile_; }
  bool should_render() const override { return current_color_.has_value(); }
  BitmapHandle bitmap_handle() override { return front_handle_; }

  IndexBuffer3DHandle create_index_buffer(std::uint32_t num_indices) override;
  VertexBuffer3DHandle create_vertex_buffer(std::uint32_t num_vertices, std::uint8_t data32_per_vertex) override;
  base::Result<Texture3DHandle, Error> create_texture(std::uint32_t width, std::uint32_t height,
                                                      Context3DTextureFormat format,
                                                      bool optimize_for_render_to_texture,
                                                      std::uint32_t streaming_levels) override;
  base::Result<Texture3DHandle, Error> create_cube_texture(std::uint32_t size, Context3DTextureFormat format,
                                                           bool optimize_for_render_to_texture,
                                                           std::uint32_t streaming_levels) override;
  base::Result<void, Program3DError> create_program(std::optional<Program3DHandle>& target,
                                                    std::span<const std::uint8_t> vertex_agal,
                                                    std::span<const std::uint8_t> fragment_agal) override;
  void process_command(Context3DCommand command) override;
  void present() override;

  // Inspection for tests and tools.
  const CurrentPipeline& current_pipeline() const { return pipeline_; }
  const VertexAttributes& vertex_attributes() const { return vertex_attributes_; }
  const std::optional<Context3DSize>& current_size() const { return current_size_; }
  std::uint32_t back_buffer_sample_count() const { return back_buffer_sample_count_; }
  const std::optional<TwipsRectangle>& scissor() const { return scissor_; }
  const std::optional<Context3DClear>& pending_clear() const { return pending_clear_; }
  const std::optional<TextureAndView>& current_color() const { return current_color_; }
  const std::optional<TextureAndView>& current_resolve() const { return current_resolve_; }
  const std::optional<TextureAndView>& current_depth() const { return current_depth_; }
  const FaultLog& faults() const { return faults_; }
  const std::optional<::gpu::SubmissionIndex>& last_submission() const { return last_submission_; }
  // Draws recorded since the context was made.
  std::uint64_t draw_count() const { return draw_count_; }
  // The pass area the last draw used (its scissor, or none).
  const std::optional<::gpu::PixelRect>& last_scissor() const { return last_scissor_; }
  // Where the format features come from for ConfigureBackBuffer; tests give
  // other tables to see the halving.
  void set_format_features_for_testing(std::optional<::gpu::TextureFormatFeatures> features) {
    format_features_override_ = features;
  }

private:
  GpuContext3D(std::shared_ptr<Descriptors> descriptors, Context3DProfile profile, BitmapHandle back,
               BitmapHandle front, ::gpu::Buffer vertex_uniforms, ::gpu::Buffer fragment_uniforms,
               ::gpu::CommandEncoder encoder);

  // One handler per command.
  void run(context3d_command::Clear command);
  void run(context3d_command::ConfigureBackBuffer command);
  void run(context3d_command::SetRenderToTexture command);
  void run(context3d_command::SetRenderToBackBuffer command);
  void run(context3d_command::UploadToIndexBuffer command);
  void run(context3d_command::UploadToVertexBuffer command);
  void run(context3d_command::DrawTriangles command);
  void run(context3d_command::SetVertexBufferAt command);
  void run(context3d_command::SetShaders command);
  void run(context3d_command::SetProgramConstantsFromVector command);
  void run(context3d_command::SetCulling command);
  void run(context3d_command::CopyBitmapToTexture command);
  void run(context3d_command::SetTextureAt command);
  void run(context3d_command::SetColorMask command);
  void run(context3d_command::SetDepthTest command);
  void run(context3d_command::SetBlendFactors command);
  void run(context3d_command::SetSamplerStateAt command);
  void run(context3d_command::SetScissorRectangle command);
  void run(context3d_command::SetStencilActions command);
  void run(context3d_command::SetStencilReferenceValue command);

  void set_render_to_back_buffer();
  base::Result<BackBufferSet, ::gpu::Error> create_back_buffer_set(std::uint32_t width, std::uint32_t height,
                                                                   std::uint32_t samples, bool depth) const;
  // Writes the bytes through the staging area into the buffer at the offset
  // (both multiples of 4).
  base::Result<void, ::gpu::Error> stage_write(const ::gpu::Buffer& buffer, std::uint64_t offset,
                                               std::span<const std::uint8_t> bytes);
  // The draw's checks that keep the device from seeing a bad draw.
  bool draw_is_valid(const IndexBufferWrapper& index_buffer, std::uint64_t first_index, std::int64_t num_triangles);
  base::Result<void, ::gpu::Error> record_draw(const IndexBufferWrapper& index_buffer, std::uint32_t first_index,
                                               std::uint32_t index_count);
  ::gpu::TextureFormatFeatures rgba_features() const;
  // The largest width or height of a texture or back buffer.
  std::uint64_t max_dimension() const;
  // Submits the recorded draws (and every upload before them), if any.
  base::Result<void, ::gpu::Error> submit_draws();

  std::shared_ptr<Descriptors> descriptors_;
  Context3DProfile profile_;
  std::optional<Context3DClear> pending_clear_;
  bool seen_clear_command_ = false;
  ::gpu::StagingBelt staging_{kContext3DStagingChunkSize};
  ::gpu::CommandEncoder encoder_;
  std::optional<Context3DSize> current_size_;
  std::optional<Context3DSize> back_buffer_size_;
  std::optional<TextureAndView> current_color_;
  std::optional<TextureAndView> current_depth_;
  std::optional<TextureAndView> current_resolve_;
  BackBufferSet back_;
  BackBufferSet front_;
  std::uint32_t back_buffer_sample_count_ = 1;
  BitmapHandle back_handle_;
  BitmapHandle front_handle_;
  CurrentPipeline pipeline_;
  VertexAttributes vertex_attributes_;
  std::optional<RebuiltPipeline> compiled_;
  std::optional<TwipsRectangle> scissor_;
  FaultLog faults_;
  std::optional<::gpu::SubmissionIndex> last_submission_;
  std::uint32_t pending_draws_ = 0;
  std::uint64_t draw_count_ = 0;
  std::optional<::gpu::PixelRect> last_scissor_;
  std::optional<::gpu::TextureFormatFeatures> format_features_override_;
};

}  // namespace render::gpu
