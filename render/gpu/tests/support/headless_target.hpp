#pragma once
// A render target without a window: only its size and format.
#include "render/gpu/target.hpp"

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
    return {};
  }

private:
  std::uint32_t width_;
  std::uint32_t height_;
  ::gpu::TextureFormat format_;
};

}  // namespace render::gpu::testing
