#pragma once
// The face renderer of the metadata-driven SVG face: a background (the face
// without its clock elements) drawn as one letterboxed quad, and the element
// renderers drawn over it every frame. The background starts as a small preview;
// a worker thread rasterises it at full window size and it is swapped in when it
// arrives, without the main thread ever waiting.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "gpu/device.hpp"
#include "gpu/surface.hpp"
#include "morvath/clock_renderer.hpp"
#include "morvath/renderer/gpu_context/texture_binding.hpp"
#include "morvath/renderer/svg/channel.hpp"
#include "morvath/renderer/svg/pipelines.hpp"
#include "morvath/renderer/svg/preview_message.hpp"
#include "morvath/renderer/svg/workers.hpp"

namespace morvath::renderer::svg {

// What the renderer is built from when the preview arrives.
struct SvgClockParts {
  gpu::Device device;
  gpu::Queue queue;
  std::optional<gpu::Surface> surface;  // none: drawn only through draw_to
  gpu::SurfaceConfiguration configuration;
  std::shared_ptr<const SvgPipelines> pipelines;
  std::string face_svg;
  std::string background_svg;
  morvath::svg::Drawing face;        // parsed once from face_svg
  morvath::svg::Drawing background_drawing;  // parsed once from background_svg
  float centre_x = 300;
  float centre_y = 300;
  std::uint32_t fitted_width = 0;
  std::uint32_t fitted_height = 0;
  std::vector<std::unique_ptr<element::ElementRenderer>> renderers;
  gpu_context::TextureBinding background;
  Workers workers;  // the preparation's threads, joined when the renderer goes
};

class SvgClockRenderer final : public ClockRenderer {
public:
  SvgClockRenderer(SvgClockParts parts, const base::Clock& clock = base::SystemClock::instance());
  ~SvgClockRenderer() override;

  [[nodiscard]] RendererResult<void> render(const ClockTime& time) override;
  void resize(std::uint32_t width, std::uint32_t height) override;
  [[nodiscard]] std::optional<base::Clock::Monotonic> next_frame_time() const override;

  // One frame into `target` (of the window's size) instead of the window.
  [[nodiscard]] RendererResult<void> draw_to(const ClockTime& time, const gpu::TextureView& target);

  bool full_size_pending() const { return receiver_.has_value(); }
  bool full_size_wanted() const { return full_size_wanted_; }
  // How many times the background has been replaced by a full-size one.
  std::uint32_t full_size_swaps() const { return full_size_swaps_; }
  std::uint32_t width() const { return configuration_.width; }
  std::uint32_t height() const { return configuration_.height; }
  std::pair<std::uint32_t, std::uint32_t> fitted_size() const { return {fitted_width_, fitted_height_}; }
  const std::vector<std::unique_ptr<element::ElementRenderer>>& renderers() const { return renderers_; }

private:
  void start_frame();
  [[nodiscard]] RendererResult<void> encode(const ClockTime& time, const gpu::TextureView& target);
  void write_background_quad();

  std::optional<Receiver<PreviewMessage>> receiver_;
  bool full_size_wanted_ = true;
  std::vector<std::unique_ptr<element::ElementRenderer>> renderers_;
  std::string face_svg_;
  std::string background_svg_;
  morvath::svg::Drawing face_;
  morvath::svg::Drawing background_drawing_;
  gpu::SurfaceConfiguration configuration_;
  gpu_context::TextureBinding background_;
  gpu::Device device_;
  gpu::Queue queue_;
  std::optional<gpu::Surface> surface_;
  std::shared_ptr<const SvgPipelines> pipelines_;
  float centre_x_;
  float centre_y_;
  std::uint32_t fitted_width_;
  std::uint32_t fitted_height_;
  const base::Clock* clock_;
  base::Clock::Monotonic last_frame_;
  base::Clock::Monotonic requested_;
  std::uint32_t full_size_swaps_ = 0;
  Workers workers_;  // last: joined before anything the workers could still be sending to goes
};

}  // namespace morvath::renderer::svg
