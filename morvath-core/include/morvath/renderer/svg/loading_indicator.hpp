#pragma once
// The animated logo shown while an SVG face is being prepared: two rings turning
// in opposite directions around a static arc, on a near-black background. Each
// frame fills the angles into the logo's SVG, rasterises it and draws it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/clock.hpp"
#include "gpu/device.hpp"
#include "gpu/surface.hpp"
#include "morvath/error.hpp"
#include "morvath/renderer/svg/pipelines.hpp"
#include "morvath/renderer_error.hpp"
#include "morvath/svg/image.hpp"

namespace morvath::renderer::svg {

// The rings' angle `elapsed` after the indicator was made: still for 0.3 s, then
// one eased turn every 2.2 s.
float loading_angle(std::chrono::nanoseconds elapsed);

// The logo's text for one angle, rasterised for a window of `width` by `height`.
struct LoadingLogo {
  std::string text;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  morvath::svg::Image image;

  // The logo as the first frames show it (the rings still), for that window.
  [[nodiscard]] static Result<LoadingLogo> still(std::uint32_t width, std::uint32_t height);
};

class LoadingIndicator {
public:
  LoadingIndicator(std::uint32_t width, std::uint32_t height, gpu::Device device, gpu::Queue queue,
                   std::optional<gpu::Surface> surface, std::shared_ptr<const SvgPipelines> pipelines,
                   const base::Clock& clock = base::SystemClock::instance());

  // Draws and presents one frame unless the last one was less than 16 ms ago.
  [[nodiscard]] RendererResult<void> render_frame();
  // The frame drawn into `target` instead of the window (no throttle, no present).
  [[nodiscard]] RendererResult<void> draw(const gpu::TextureView& target);

  const std::optional<base::Clock::Monotonic>& last_frame() const { return last_frame_; }

  // A logo rasterised beforehand (while the GPU started); frames whose logo text
  // and size are the same use it rather than rasterising again.
  void offer_logo(LoadingLogo logo);
  std::size_t rasterised_logos() const { return rasterised_logos_; }

private:
  [[nodiscard]] RendererResult<void> encode(const gpu::TextureView& target);

  [[nodiscard]] RendererResult<const morvath::svg::Image*> logo_image(float angle);

  std::optional<base::Clock::Monotonic> last_frame_;
  // The last logo drawn: the rings stand still for the first frames, which then
  // share one rasterisation.
  std::optional<LoadingLogo> logo_;
  std::size_t rasterised_logos_ = 0;
  std::uint32_t width_;
  std::uint32_t height_;
  gpu::Device device_;
  gpu::Queue queue_;
  std::optional<gpu::Surface> surface_;
  std::shared_ptr<const SvgPipelines> pipelines_;
  const base::Clock* clock_;
  base::Clock::Monotonic start_;
};

}  // namespace morvath::renderer::svg
