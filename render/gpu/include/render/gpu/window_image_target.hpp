#pragma once
// A window shown from the processor's memory: each frame is drawn into a
// texture of the target's own (or given as a texture that holds it), the areas
// that changed are read back, and a presenter puts those areas into the window. For a GPU that is the processor
// itself (a software driver), whose own present sends the whole window at
// every frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "gpu/command_encoder.hpp"
#include "render/gpu/buffer_pool.hpp"
#include "render/gpu/target.hpp"

namespace render::gpu {

class AreaPresenter {
public:
  virtual ~AreaPresenter() = default;
  // `pixels` holds the whole frame, `height` rows of `bytes_per_row` in the
  // target's format, up to date inside the areas at least.
  [[nodiscard]] virtual base::Result<void, std::string> present(std::span<const std::uint8_t> pixels,
                                                                std::uint32_t bytes_per_row, std::uint32_t width,
                                                                std::uint32_t height,
                                                                std::span<const ::gpu::PixelRect> areas) = 0;
  // Called once a frame has been submitted, while the device still draws it:
  // whatever the next present needs that does not depend on the pixels (the
  // window's own image) can be made here instead of after the wait.
  virtual void prepare() {}
};

class WindowImageTarget final : public RenderTarget {
public:
  // Rgba8Unorm or Bgra8Unorm; each side at least 1.
  static base::Result<WindowImageTarget, ::gpu::Error> create(const ::gpu::Device& device, std::uint32_t width,
                                                              std::uint32_t height, ::gpu::TextureFormat format,
                                                              std::unique_ptr<AreaPresenter> presenter);

  std::uint32_t width() const override { return texture_.width(); }
  std::uint32_t height() const override { return texture_.height(); }
  ::gpu::TextureFormat format() const override { return texture_.format(); }
  base::Result<void, ::gpu::Error> resize(const ::gpu::Device& device, std::uint32_t width,
                                          std::uint32_t height) override;
  base::Result<RenderTargetFrame, ::gpu::Error> get_next_texture() override;
  // Submits, waits for the GPU, and shows the frame's changed areas (all of it
  // when the frame names none, or an empty list: a frame shown again). A wait
  // given up at the interrupt's word shows nothing, and the next frame shown
  // is shown whole.
  base::Result<::gpu::SubmissionIndex, ::gpu::Error> submit(const ::gpu::Device& device, const ::gpu::Queue& queue,
                                                            std::vector<::gpu::CommandBuffer> buffers,
                                                            RenderTargetFrame frame) override;
  bool keeps_its_image() const override { return true; }
  bool reads_back_only() const override { return true; }
  void set_wait_interrupt(std::function<bool()> interrupt) override { interrupt_ = std::move(interrupt); }

private:
  WindowImageTarget(::gpu::Texture texture, ::gpu::Buffer buffer, BufferDimensions dimensions,
                    std::unique_ptr<AreaPresenter> presenter)
      : texture_(std::move(texture)),
        buffer_(std::move(buffer)),
        dimensions_(dimensions),
        presenter_(std::move(presenter)) {}
  // Waits for `index` in short pieces, asking the interrupt between them;
  // false when it said stop first.
  base::Result<bool, ::gpu::Error> wait_or_give_up(const ::gpu::Device& device, ::gpu::SubmissionIndex index) const;

  ::gpu::Texture texture_;
  ::gpu::Buffer buffer_;  // the whole frame, read back area by area
  BufferDimensions dimensions_;
  std::unique_ptr<AreaPresenter> presenter_;
  std::function<bool()> interrupt_;
  // A frame was given up before it was shown: the window lacks its areas.
  bool missed_frame_ = false;
};

}  // namespace render::gpu
