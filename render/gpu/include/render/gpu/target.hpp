#pragma once
// RenderTarget: what the backend presents its frames to. Its size is the
// viewport's; the window's swap chain is one kind, an offscreen texture another.
#include <cstdint>

#include "base/result.hpp"
#include "gpu/device.hpp"

namespace render::gpu {

class RenderTarget {
public:
  virtual ~RenderTarget() = default;
  virtual std::uint32_t width() const = 0;
  virtual std::uint32_t height() const = 0;
  virtual ::gpu::TextureFormat format() const = 0;
  virtual base::Result<void, ::gpu::Error> resize(const ::gpu::Device& device, std::uint32_t width,
                                                  std::uint32_t height) = 0;
};

}  // namespace render::gpu
