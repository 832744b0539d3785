#include "morvath/renderer/swf/gpu_setup.hpp"

#include <optional>
#include <vector>

#include "base/log.hpp"
#include "morvath/renderer/gpu_context/context.hpp"
#include "platform/window_pixels.hpp"
#include "render/gpu/backend.hpp"
#include "render/gpu/descriptors.hpp"
#include "render/gpu/target.hpp"
#include "render/gpu/window_image_target.hpp"

namespace morvath::renderer::swf {
namespace {

constexpr std::string_view kGpuSetupLog = "morvath_core::renderer::swf::gpu_setup";

// The changed areas of a frame read back from a software driver, put straight
// into the window's shared image.
class WindowAreaPresenter final : public render::gpu::AreaPresenter {
public:
  WindowAreaPresenter(std::shared_ptr<platform::Window> window, platform::PixelOrder order)
      : window_(std::move(window)), order_(order) {}

  base::Result<void, std::string> present(std::span<const std::uint8_t> pixels, std::uint32_t bytes_per_row,
                                          std::uint32_t width, std::uint32_t height,
                                          std::span<const gpu::PixelRect> areas) override {
    areas_.clear();
    for (const gpu::PixelRect& r : areas) areas_.push_back({r.x, r.y, r.width, r.height});
    auto shown = platform::show_pixel_areas(*window_, image_, pixels, bytes_per_row, {width, height}, order_, areas_);
    if (!shown) return std::unexpected(shown.error().message);
    return {};
  }

  // A failure here is met again, and reported, by the present.
  void prepare() override { (void)platform::prepare_window_image(*window_, image_); }

private:
  std::shared_ptr<platform::Window> window_;
  platform::PixelOrder order_;
  platform::WindowImageState image_;
  std::vector<platform::PixelArea> areas_;
};

// On a software driver in a window whose X server shares images, the frames
// skip the driver's own present, which sends the whole window at every frame:
// the window's shared image takes only the areas that changed. Elsewhere, or
// for a format the window image cannot take, the swap chain.
std::unique_ptr<render::gpu::RenderTarget> window_image_target(const gpu_context::GpuContext& context,
                                                               const std::shared_ptr<platform::Window>& window,
                                                               const gpu::Device& device, std::uint32_t width,
                                                               std::uint32_t height) {
  if (context.adapter.info().device_type != gpu::DeviceType::Cpu || !window ||
      !platform::window_shares_images(*window)) {
    return nullptr;
  }
  const gpu::TextureFormat format = gpu::remove_srgb(
      render::gpu::swap_chain_configuration(context.surface.capabilities(context.adapter), width, height).format);
  if (format != gpu::TextureFormat::Bgra8Unorm && format != gpu::TextureFormat::Rgba8Unorm) return nullptr;
  const platform::PixelOrder order =
      format == gpu::TextureFormat::Bgra8Unorm ? platform::PixelOrder::Bgra : platform::PixelOrder::Rgba;
  auto target = render::gpu::WindowImageTarget::create(device, width, height, format,
                                                       std::make_unique<WindowAreaPresenter>(window, order));
  if (!target) {
    base::log::info(kGpuSetupLog, "No window image ({}), presenting through the swap chain", target.error().message);
    return nullptr;
  }
  base::log::info(kGpuSetupLog, "Frames are shown through the window's shared image");
  return std::make_unique<render::gpu::WindowImageTarget>(std::move(*target));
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
    if (!device_) return std::unexpected(Error{ErrorKind::Gpu, "no device"});
    std::unique_ptr<render::gpu::RenderTarget> target =
        window_image_target(context_, window_, device_->device, width, height);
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
  static WindowGpu gpu;
  return gpu;
}

}  // namespace morvath::renderer::swf
