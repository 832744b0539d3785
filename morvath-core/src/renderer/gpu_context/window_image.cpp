/*
 * Shows the frames of a CPU adapter by putting the changed rectangles into the window's shared
 * image instead of presenting through a swap chain. The factory returns null wherever this way
 * does not apply or cannot be set up, so null is an ordinary answer and not an error. The target
 * it returns owns the presenter, which in turn shares ownership of the window.
 */
#include "morvath/renderer/gpu_context/window_image.hpp"

#include <cstdlib>
#include <vector>

#include "base/log.hpp"
#include "platform/window_pixels.hpp"
#include "render/gpu/window_image_target.hpp"

namespace morvath::renderer::gpu_context {
namespace {

constexpr std::string_view kWindowImageLog = "morvath_core::renderer::gpu_context::window_image";

// The changed areas of a frame read back from a software driver, put straight
// into the window's shared image.
class WindowAreaPresenter final : public render::gpu::AreaPresenter {
public:
  WindowAreaPresenter(std::shared_ptr<platform::Window> window, platform::PixelOrder order)
      : window_(std::move(window)), order_(order) {}

  base::Result<void, std::string> present(std::span<const std::uint8_t> pixels, std::uint32_t bytes_per_row,
                                          std::uint32_t width, std::uint32_t height,
                                          std::span<const gpu::PixelRect> areas) override {
    // Cleared and refilled, so the vector's storage is reused from frame to frame.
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
  // Kept between calls, so that prepare and each later present work on the same image state.
  platform::WindowImageState image_;
  std::vector<platform::PixelArea> areas_;
};

}  // namespace

std::unique_ptr<render::gpu::RenderTarget> window_image_target(const GpuContext& context,
                                                               const std::shared_ptr<platform::Window>& window,
                                                               const gpu::Device& device, gpu::TextureFormat format,
                                                               std::uint32_t width, std::uint32_t height) {
  // The null test must stay ahead of window_shares_images, which is given the dereferenced window.
  if (context.adapter.info().device_type != gpu::DeviceType::Cpu || !window ||
      !platform::window_shares_images(*window)) {
    return nullptr;
  }
  // Only these two formats map to a pixel order below; without this test another format would be
  // taken for Rgba.
  if (format != gpu::TextureFormat::Bgra8Unorm && format != gpu::TextureFormat::Rgba8Unorm) return nullptr;
  const platform::PixelOrder order = format == gpu::TextureFormat::Bgra8Unorm ? platform::PixelOrder::Bgra
                                                                              : platform::PixelOrder::Rgba;
  auto target = render::gpu::WindowImageTarget::create(device, width, height, format,
                                                       std::make_unique<WindowAreaPresenter>(window, order));
  if (!target) {
    base::log::info(kWindowImageLog, "No window image ({}), presenting through the swap chain", target.error().message);
    return nullptr;
  }
  base::log::info(kWindowImageLog, "Frames are shown through the window's shared image");
  return std::make_unique<render::gpu::WindowImageTarget>(std::move(*target));
}

// A value already in the environment wins. Mesa's software driver reads the variable as it starts,
// so this has to run before the first GPU instance is made, and before other threads run, since
// setenv may move the environment while they read it.
void choose_software_driver_threads() {
  // Measured on the faces at rest: drawing on the calling thread alone costs
  // the least, whatever the machine's core count.
  if (std::getenv("LP_NUM_THREADS") == nullptr) setenv("LP_NUM_THREADS", "0", 0);
}

}  // namespace morvath::renderer::gpu_context
