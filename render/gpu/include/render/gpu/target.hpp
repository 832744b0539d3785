#pragma once
// RenderTarget: what the backend draws its frames into. Its size is the
// viewport's. The window's swap chain is one kind, an offscreen texture another;
// each hands out the image of the next frame and submits the frame's commands.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "gpu/device.hpp"
#include "gpu/surface.hpp"
#include "render/gpu/buffer_pool.hpp"

namespace render::gpu {

// The image one frame draws into: a view of it, and the window image to present
// when it is one.
struct RenderTargetFrame {
  ::gpu::TextureView view;
  std::optional<::gpu::SurfaceTexture> window_image;
  // The areas that differ from the frame submitted before; none: all of it.
  std::optional<std::vector<::gpu::PixelRect>> changed;
  // A texture of the target's size and format that holds the whole frame: a
  // target that only reads its frames back (see `reads_back_only`) reads this
  // one, and the view above is left undrawn.
  std::optional<::gpu::Texture> source;
};

class RenderTarget {
public:
  virtual ~RenderTarget() = default;
  virtual std::uint32_t width() const = 0;
  virtual std::uint32_t height() const = 0;
  virtual ::gpu::TextureFormat format() const = 0;
  virtual base::Result<void, ::gpu::Error> resize(const ::gpu::Device& device, std::uint32_t width,
                                                  std::uint32_t height) = 0;
  virtual base::Result<RenderTargetFrame, ::gpu::Error> get_next_texture() = 0;
  // Submits the buffers (and whatever the target adds) and shows the frame.
  virtual base::Result<::gpu::SubmissionIndex, ::gpu::Error> submit(const ::gpu::Device& device,
                                                                    const ::gpu::Queue& queue,
                                                                    std::vector<::gpu::CommandBuffer> buffers,
                                                                    RenderTargetFrame frame) = 0;
  // True when the image of the next frame is the one submitted last, still
  // holding that frame (one image rather than a chain of them).
  virtual bool keeps_its_image() const { return false; }
  // True when the device never shows the target's image, only copies it out:
  // a frame may then be given as a `source` texture instead of being drawn.
  virtual bool reads_back_only() const { return false; }
  // A target that waits for the GPU to finish a frame asks `interrupt`
  // between short waits; true gives the wait up and the frame is not shown
  // (its host is ending the run). Empty: waits to the end.
  virtual void set_wait_interrupt(std::function<bool()> interrupt) { (void)interrupt; }
};

// The window's configuration for these capabilities: rgba8unorm or bgra8unorm
// when offered, else the first format (rgba8unorm without any); the linear twin
// of an sRGB format as a second view format; the first alpha mode, or opaque
// when none is offered; FIFO with two frames of latency.
::gpu::SurfaceConfiguration swap_chain_configuration(const ::gpu::SurfaceCapabilities& capabilities,
                                                     std::uint32_t width, std::uint32_t height);

class SwapChainTarget final : public RenderTarget {
public:
  static base::Result<SwapChainTarget, ::gpu::Error> create(::gpu::Surface window, const ::gpu::Adapter& adapter,
                                                            std::uint32_t width, std::uint32_t height,
                                                            const ::gpu::Device& device);

  std::uint32_t width() const override { return configuration_.width; }
  std::uint32_t height() const override { return configuration_.height; }
  ::gpu::TextureFormat format() const override { return configuration_.format; }
  base::Result<void, ::gpu::Error> resize(const ::gpu::Device& device, std::uint32_t width,
                                          std::uint32_t height) override;
  base::Result<RenderTargetFrame, ::gpu::Error> get_next_texture() override;
  base::Result<::gpu::SubmissionIndex, ::gpu::Error> submit(const ::gpu::Device& device, const ::gpu::Queue& queue,
                                                            std::vector<::gpu::CommandBuffer> buffers,
                                                            RenderTargetFrame frame) override;

private:
  SwapChainTarget(::gpu::Surface window, ::gpu::SurfaceConfiguration configuration)
      : window_(std::move(window)), configuration_(std::move(configuration)) {}
  ::gpu::Surface window_;
  ::gpu::SurfaceConfiguration configuration_;
};

// The pixel area a texture target copies into its read-back buffer.
struct CopyArea {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// An offscreen texture as a target; with a read-back buffer, every submission
// also copies the area into it.
class TextureTarget final : public RenderTarget {
public:
  // A new texture of the size (each at least 1) with the render usages, and
  // when asked an owned read-back buffer of the whole texture.
  static base::Result<TextureTarget, ::gpu::Error> create(const ::gpu::Device& device, std::uint32_t width,
                                                          std::uint32_t height, ::gpu::TextureFormat format,
                                                          bool read_back = false);
  TextureTarget(::gpu::Texture texture, std::optional<BufferSlot> buffer, CopyArea area)
      : texture_(std::move(texture)), buffer_(std::move(buffer)), area_(area) {}

  std::uint32_t width() const override { return texture_.width(); }
  std::uint32_t height() const override { return texture_.height(); }
  ::gpu::TextureFormat format() const override { return texture_.format(); }
  // A new texture of the new size; a read-back buffer is given its new size too.
  base::Result<void, ::gpu::Error> resize(const ::gpu::Device& device, std::uint32_t width,
                                          std::uint32_t height) override;
  base::Result<RenderTargetFrame, ::gpu::Error> get_next_texture() override;
  base::Result<::gpu::SubmissionIndex, ::gpu::Error> submit(const ::gpu::Device& device, const ::gpu::Queue& queue,
                                                            std::vector<::gpu::CommandBuffer> buffers,
                                                            RenderTargetFrame frame) override;

  const ::gpu::Texture& texture() const { return texture_; }
  const std::optional<BufferSlot>& buffer() const { return buffer_; }
  std::optional<BufferSlot> take_buffer() { return std::exchange(buffer_, std::nullopt); }
  void set_buffer(BufferSlot buffer) { buffer_ = std::move(buffer); }

private:
  ::gpu::Texture texture_;
  std::optional<BufferSlot> buffer_;
  CopyArea area_;
};

}  // namespace render::gpu
