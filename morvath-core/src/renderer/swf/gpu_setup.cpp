/*
 * Prepares GPU drawing into a window in a fixed order: the factory opens a context on the given
 * backends, the context requests a device, and the render backend is then built on that device.
 * The backend draws to the window's shared image where one can be had, otherwise to a swap chain.
 * The context keeps the window and the device between these steps, and a step that fails returns
 * an error.
 */
#include "morvath/renderer/swf/gpu_setup.hpp"

#include <optional>
#include <vector>

#include "morvath/renderer/gpu_context/context.hpp"
#include "morvath/renderer/gpu_context/window_image.hpp"
#include "render/gpu/backend.hpp"
#include "render/gpu/descriptors.hpp"
#include "render/gpu/target.hpp"

namespace morvath::renderer::swf {
namespace {

// On a software driver in a window whose X server shares images, the frames
// skip the driver's own present: the window's shared image takes only the
// areas that changed. Elsewhere, or for a format the window image cannot take,
// the swap chain.
std::unique_ptr<render::gpu::RenderTarget> window_image_target(const gpu_context::GpuContext& context,
                                                               const std::shared_ptr<platform::Window>& window,
                                                               const gpu::Device& device, std::uint32_t width,
                                                               std::uint32_t height) {
  if (context.adapter.info().device_type != gpu::DeviceType::Cpu) return nullptr;
  // The format is the one a swap chain of this size would use, with an sRGB format replaced by its
  // plain counterpart.
  const gpu::TextureFormat format = gpu::remove_srgb(
      render::gpu::swap_chain_configuration(context.surface.capabilities(context.adapter), width, height).format);
  return gpu_context::window_image_target(context, window, device, format, width, height);
}

class WindowGpuContext final : public SwfGpuContext {
public:
  WindowGpuContext(gpu_context::GpuContext context, std::shared_ptr<platform::Window> window)
      : context_(std::move(context)), window_(std::move(window)) {}

  RendererResult<void> request_device() override {
    device_ = OSTREL_TRY(
        gpu_context::request_device(context_.adapter, context_.adapter.limits(), gpu_context::cache_folder()));
    return {};
  }

  Result<std::unique_ptr<render::RenderBackend>> create_backend(std::uint32_t width, std::uint32_t height) override {
    // Calling this before request_device has succeeded gives an error here; the code below
    // dereferences device_ without another check.
    if (!device_) return std::unexpected(Error{ErrorKind::Gpu, "no device"});
    std::unique_ptr<render::gpu::RenderTarget> target =
        window_image_target(context_, window_, device_->device, width, height);
    // A null target only means falling back to the swap chain; failing to create that as well is
    // an error.
    if (!target) {
      auto swap_chain = render::gpu::SwapChainTarget::create(context_.surface, context_.adapter, width, height,
                                                             device_->device);
      if (!swap_chain) return std::unexpected(Error{ErrorKind::Gpu, swap_chain.error().message});
      target = std::make_unique<render::gpu::SwapChainTarget>(std::move(*swap_chain));
    }
    auto descriptors = render::gpu::Descriptors::create(context_.adapter, device_->device, device_->queue);
    if (!descriptors) return std::unexpected(Error{ErrorKind::Gpu, descriptors.error().message});
    auto backend = render::gpu::GpuRenderBackend::create(std::move(*descriptors), std::move(target));
    if (!backend) return std::unexpected(Error{ErrorKind::Gpu, std::move(backend.error())});
    // Set while the pointer still has its concrete type, as the caller receives only the general
    // interface. Other device types keep the backend's own sample setting.
    if (context_.adapter.info().device_type == gpu::DeviceType::Cpu)
      (*backend)->set_high_quality_samples(kCpuDeviceSamples);
    return std::unique_ptr<render::RenderBackend>(std::move(*backend));
  }

private:
  gpu_context::GpuContext context_;
  std::shared_ptr<platform::Window> window_;
  std::optional<gpu_context::DeviceAndQueue> device_;
};

class WindowGpu final : public GpuContextFactory {
public:
  RendererResult<std::unique_ptr<SwfGpuContext>> create_context(
      gpu::Backends backends, const std::shared_ptr<platform::Window>& window) override {
    return std::make_unique<WindowGpuContext>(OSTREL_TRY(gpu_context::create_context(backends, window)), window);
  }
};

}  // namespace

GpuContextFactory& window_gpu() {
  // Built on the first call and shared by later ones; the factory holds no state, so contexts made
  // through it do not affect each other.
  static WindowGpu gpu;
  return gpu;
}

}  // namespace morvath::renderer::swf
