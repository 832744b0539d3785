#pragma once
// Window surfaces: what a window can show, its configuration, and the frame loop
// of acquiring a texture, drawing into it and presenting it.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/result.hpp"
#include "gpu/error.hpp"
#include "gpu/format.hpp"
#include "gpu/texture.hpp"
#include "gpu/types.hpp"

namespace gpu {

class Adapter;
class Device;

namespace detail {
struct SurfaceImpl;
struct SurfaceFrame;
}  // namespace detail

struct SurfaceCapabilities {
  std::vector<TextureFormat> formats;  // in the window system's order of preference
  std::vector<PresentMode> present_modes;
  std::vector<CompositeAlphaMode> alpha_modes;
  TextureUsage usages = TextureUsage::None;
};

struct SurfaceConfiguration {
  TextureUsage usage = TextureUsage::RenderAttachment;
  TextureFormat format = TextureFormat::Bgra8Unorm;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PresentMode present_mode = PresentMode::Fifo;
  // Frames the CPU may run ahead of the display (1 or 2; larger values count as 2).
  std::uint32_t desired_maximum_frame_latency = 2;
  CompositeAlphaMode alpha_mode = CompositeAlphaMode::Auto;
  std::vector<TextureFormat> view_formats;
};

// One acquired window image. Presenting consumes it; dropping it unpresented
// gives the image back without showing it.
class SurfaceTexture {
public:
  explicit SurfaceTexture(std::shared_ptr<detail::SurfaceFrame> frame);
  SurfaceTexture(SurfaceTexture&&) noexcept = default;
  SurfaceTexture& operator=(SurfaceTexture&&) noexcept = default;
  ~SurfaceTexture();

  const Texture& texture() const;
  // The window still shows it, but a configure would now match it better.
  bool suboptimal() const;
  base::Result<void, Error> present();

private:
  std::shared_ptr<detail::SurfaceFrame> frame_;
};

class Surface {
public:
  explicit Surface(std::shared_ptr<detail::SurfaceImpl> impl) : impl_(std::move(impl)) {}

  SurfaceCapabilities capabilities(const Adapter& adapter) const;
  base::Result<void, Error> configure(const Device& device, const SurfaceConfiguration& configuration) const;
  // The next image. An out-of-date or lost swap chain is made again with the
  // current configuration and the acquisition retried once.
  base::Result<SurfaceTexture, Error> get_current_texture() const;

  const std::shared_ptr<detail::SurfaceImpl>& impl() const { return impl_; }

private:
  std::shared_ptr<detail::SurfaceImpl> impl_;
};

}  // namespace gpu
