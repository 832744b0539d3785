#include "morvath/renderer/swf/gpu_setup.hpp"

#include <optional>

#include "morvath/renderer/gpu_context/context.hpp"
#include "render/gpu/backend.hpp"
#include "render/gpu/descriptors.hpp"
#include "render/gpu/target.hpp"

namespace morvath::renderer::swf {
namespace {

class WindowGpuContext final : public SwfGpuContext {
public:
  explicit WindowGpuContext(gpu_context::GpuContext context) : context_(std::move(context)) {}

  RendererResult<void> request_device() override {
    device_ = OSTREL_TRY(
        gpu_context::request_device(context_.adapter, context_.adapter.limits(), gpu_context::cache_folder()));
    return {};
  }

  Result<std::unique_ptr<render::RenderBackend>> create_backend(std::uint32_t width, std::uint32_t height) override {
    if (!device_) return std::unexpected(Error{ErrorKind::Gpu, "no device"});
    auto target = render::gpu::SwapChainTarget::create(context_.surface, context_.adapter, width, height,
                                                       device_->device);
    if (!target) return std::unexpected(Error{ErrorKind::Gpu, target.error().message});
    auto descriptors = render::gpu::Descriptors::create(context_.adapter, device_->device, device_->queue);
    if (!descriptors) return std::unexpected(Error{ErrorKind::Gpu, descriptors.error().message});
    auto backend = render::gpu::GpuRenderBackend::create(
        std::move(*descriptors), std::make_unique<render::gpu::SwapChainTarget>(std::move(*target)));
    if (!backend) return std::unexpected(Error{ErrorKind::Gpu, std::move(backend.error())});
    if (context_.adapter.info().device_type == gpu::DeviceType::Cpu)
      (*backend)->set_high_quality_samples(kCpuDeviceSamples);
    return std::unique_ptr<render::RenderBackend>(std::move(*backend));
  }

private:
  gpu_context::GpuContext context_;
  std::optional<gpu_context::DeviceAndQueue> device_;
};

class WindowGpu final : public GpuContextFactory {
public:
  RendererResult<std::unique_ptr<SwfGpuContext>> create_context(
      gpu::Backends backends, const std::shared_ptr<platform::Window>& window) override {
    return std::make_unique<WindowGpuContext>(OSTREL_TRY(gpu_context::create_context(backends, window)));
  }
};

}  // namespace

GpuContextFactory& window_gpu() {
  static WindowGpu gpu;
  return gpu;
}

}  // namespace morvath::renderer::swf
