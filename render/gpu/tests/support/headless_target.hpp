/*
 * Lets a test drive code through the RenderTarget interface and then look at the pixels. An
 * acquire makes the texture if there is none and hands out its frame, submit gives the frame back
 * to that texture, and read_back copies the rows out of its buffer.
 */
#pragma once
// A render target without a window: a texture of the test device with a
// read-back buffer, made on first use, that can be told to refuse its next image.
#include <optional>

#include "descriptors_fixture.hpp"
#include "render/gpu/target.hpp"
#include "render/gpu/utils.hpp"

namespace render::gpu::testing {

class HeadlessTarget final : public RenderTarget {
public:
  HeadlessTarget(std::uint32_t width, std::uint32_t height, ::gpu::TextureFormat format)
      : width_(width), height_(height), format_(format) {}
  std::uint32_t width() const override { return width_; }
  std::uint32_t height() const override { return height_; }
  ::gpu::TextureFormat format() const override { return format_; }
  base::Result<void, ::gpu::Error> resize(const ::gpu::Device&, std::uint32_t width, std::uint32_t height) override {
    width_ = width;
    height_ = height;
    // Dropping the texture makes the next acquire create one of the new size; until then read_back
    // gives nothing.
    texture_.reset();
    ++resizes;
    return {};
  }
  base::Result<RenderTargetFrame, ::gpu::Error> get_next_texture() override {
    if (fail_next_acquire) {
      // Cleared before returning, so one acquire fails and the next goes through.
      fail_next_acquire = false;
      return std::unexpected(::gpu::Error(::gpu::ErrorKind::Surface, "the window image is out of date"));
    }
    if (!texture_) {
      // The texture takes the format that remove_srgb returns, while format() goes on reporting
      // the one given.
      texture_.emplace(OSTREL_TRY(
          TextureTarget::create(*shared_device().device, width_, height_, ::gpu::remove_srgb(format_), true)));
    }
    return texture_->get_next_texture();
  }
  base::Result<::gpu::SubmissionIndex, ::gpu::Error> submit(const ::gpu::Device& device, const ::gpu::Queue& queue,
                                                            std::vector<::gpu::CommandBuffer> buffers,
                                                            RenderTargetFrame frame) override {
    ++submits;
    // Needs a successful acquire before it with no resize in between, since texture_ must hold a
    // value.
    return texture_->submit(device, queue, std::move(buffers), std::move(frame));
  }

  // The last submitted frame's pixels as RGBA rows without padding.
  std::vector<std::uint8_t> read_back() const {
    std::vector<std::uint8_t> out;
    if (!texture_) return out;
    const auto [buffer, dimensions] = texture_->buffer()->get();
    const std::size_t row = dimensions.unpadded_bytes_per_row;
    auto read = utils::read_buffer(*shared_device().device, buffer, dimensions, std::nullopt,
                                   [&](std::span<const std::uint8_t> bytes, std::uint32_t padded) {
                                     // With 40 pixel bytes in padded rows of 256, row 1 starts at
                                     // byte 256 and its first 40 bytes are kept.
                                     for (std::size_t y = 0; y < dimensions.height; ++y) {
                                       out.insert(out.end(), bytes.begin() + y * padded,
                                                  bytes.begin() + y * padded + row);
                                     }
                                   });
    // A failed read gives an empty vector, the same as no texture.
    return read ? out : std::vector<std::uint8_t>{};
  }

  bool fail_next_acquire = false;
  int submits = 0;
  int resizes = 0;

private:
  std::uint32_t width_;
  std::uint32_t height_;
  ::gpu::TextureFormat format_;
  std::optional<TextureTarget> texture_;
};

}  // namespace render::gpu::testing
