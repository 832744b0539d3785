#pragma once
// Command encoders record copies and render passes into a command buffer, which
// the queue then submits. An encoder, and a pass begun on it, belong to one thread
// at a time; only one pass is open on an encoder at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "gpu/bind_group.hpp"
#include "gpu/buffer.hpp"
#include "gpu/error.hpp"
#include "gpu/pipeline.hpp"
#include "gpu/texture.hpp"
#include "gpu/types.hpp"

namespace gpu {

namespace detail {
struct CommandEncoderImpl;
struct CommandBufferImpl;
}  // namespace detail

struct RenderPassColorAttachment {
  TextureView view;
  std::optional<TextureView> resolve_target;
  LoadOp load = LoadOp::Load;
  Color clear_value;
  StoreOp store = StoreOp::Store;
};

struct DepthOperations {
  LoadOp load = LoadOp::Load;
  float clear_value = 1.0f;
  StoreOp store = StoreOp::Store;
};

struct StencilOperations {
  LoadOp load = LoadOp::Load;
  std::uint32_t clear_value = 0;
  StoreOp store = StoreOp::Store;
};

struct RenderPassDepthStencilAttachment {
  TextureView view;
  std::optional<DepthOperations> depth_ops;
  std::optional<StencilOperations> stencil_ops;
};

// A rectangle of the attachments in pixels.
struct PixelRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  constexpr bool operator==(const PixelRect&) const = default;
};

struct RenderPassDescriptor {
  std::string label;
  std::vector<std::optional<RenderPassColorAttachment>> color_attachments;
  std::optional<RenderPassDepthStencilAttachment> depth_stencil_attachment;
  // The part of the attachments the pass touches: loads, clears, stores,
  // resolves and draws stay inside it (the scissor starts as it). The whole
  // attachments when absent; clamped to them.
  std::optional<PixelRect> area = std::nullopt;
};

class CommandBuffer {
public:
  explicit CommandBuffer(std::shared_ptr<detail::CommandBufferImpl> impl);
  CommandBuffer(CommandBuffer&&) noexcept;
  CommandBuffer& operator=(CommandBuffer&&) noexcept;
  ~CommandBuffer();

  detail::CommandBufferImpl* impl() const { return impl_.get(); }
  std::shared_ptr<detail::CommandBufferImpl> release() { return std::move(impl_); }

private:
  std::shared_ptr<detail::CommandBufferImpl> impl_;
};

// A render pass in recording. Ends when end() is called or when it is destroyed.
// Calls made with arguments the pass cannot accept (a group index out of range, a
// buffer without the needed usage) are ignored and logged; draw calls issued
// without a pipeline are skipped.
class RenderPass {
public:
  RenderPass(RenderPass&&) noexcept;
  RenderPass& operator=(RenderPass&&) = delete;
  ~RenderPass();

  void set_pipeline(const RenderPipeline& pipeline);
  void set_bind_group(std::uint32_t index, const BindGroup& group, std::span<const std::uint32_t> dynamic_offsets = {});
  void set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset = 0, std::uint64_t size = 0);
  void set_index_buffer(const Buffer& buffer, IndexFormat format, std::uint64_t offset = 0, std::uint64_t size = 0);
  void set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);
  void set_viewport(float x, float y, float width, float height, float min_depth, float max_depth);
  void set_stencil_reference(std::uint32_t reference);
  void set_blend_constant(const Color& color);
  void draw(std::uint32_t vertex_count, std::uint32_t instance_count = 1, std::uint32_t first_vertex = 0,
            std::uint32_t first_instance = 0);
  void draw_indexed(std::uint32_t index_count, std::uint32_t instance_count = 1, std::uint32_t first_index = 0,
                    std::int32_t base_vertex = 0, std::uint32_t first_instance = 0);
  void end();

  struct State;  // the recording state, opaque outside the layer

private:
  friend class CommandEncoder;
  explicit RenderPass(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

class CommandEncoder {
public:
  explicit CommandEncoder(std::shared_ptr<detail::CommandEncoderImpl> impl);
  CommandEncoder(CommandEncoder&&) noexcept;
  CommandEncoder& operator=(CommandEncoder&&) noexcept;
  ~CommandEncoder();

  // Fails when an attachment cannot be rendered to (usage, sizes, sample counts).
  base::Result<RenderPass, Error> begin_render_pass(const RenderPassDescriptor& descriptor);

  base::Result<void, Error> copy_buffer_to_buffer(const Buffer& source, std::uint64_t source_offset,
                                                  const Buffer& destination, std::uint64_t destination_offset,
                                                  std::uint64_t size);
  // Buffer layouts need bytes_per_row as a multiple of kCopyBytesPerRowAlignment
  // whenever the copy has more than one row.
  base::Result<void, Error> copy_buffer_to_texture(const Buffer& source, const ImageDataLayout& layout,
                                                   const ImageCopyTexture& destination, const Extent3d& size);
  base::Result<void, Error> copy_texture_to_buffer(const ImageCopyTexture& source, const Buffer& destination,
                                                   const ImageDataLayout& layout, const Extent3d& size);
  base::Result<void, Error> copy_texture_to_texture(const ImageCopyTexture& source, const ImageCopyTexture& destination,
                                                    const Extent3d& size);

  // Ends recording. The encoder is empty afterwards.
  base::Result<CommandBuffer, Error> finish();

  const std::shared_ptr<detail::CommandEncoderImpl>& impl() const { return impl_; }

private:
  std::shared_ptr<detail::CommandEncoderImpl> impl_;
};

}  // namespace gpu
