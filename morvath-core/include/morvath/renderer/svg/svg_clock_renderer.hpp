#pragma once
// The face renderer of the metadata-driven SVG face: a background (the face
// without its clock elements) drawn as one letterboxed quad, and the element
// renderers drawn over it every frame. The background starts as a small preview;
// a worker thread rasterises it at full window size and it is swapped in when it
// arrives, without the main thread ever waiting.
#include <memory>
#include <optional>
#include <span>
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

#include <functional>

namespace render::gpu {
class RenderTarget;
}

namespace morvath::renderer::svg {

// What the renderer is built from when the preview arrives.
struct SvgClockParts {
  gpu::Device device;
  gpu::Queue queue;
  std::optional<gpu::Surface> surface;  // none: drawn only through draw_to
  // Where frames go instead of the surface; none: the surface.
  std::shared_ptr<render::gpu::RenderTarget> window_image;
  gpu::SurfaceConfiguration configuration;
  std::shared_ptr<const SvgPipelines> pipelines;
  std::string face_svg;
  std::string background_svg;
  morvath::svg::Drawing face;                // parsed once from face_svg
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
  void picture_lost() override { kept_.reset(); }
  [[nodiscard]] std::optional<base::Clock::Monotonic> next_frame_time() const override;

  // One frame into `target` (of the window's size) instead of the window.
  [[nodiscard]] RendererResult<void> draw_to(const ClockTime& time, const gpu::TextureView& target);
  // One frame into `target`, which still holds the frame drawn into it last
  // (through this call): where only animating elements change, only their
  // areas are drawn again. Gives the areas drawn; none when it drew all of it.
  [[nodiscard]] RendererResult<std::optional<std::vector<gpu::PixelRect>>> draw_over_last(
      const ClockTime& time, const gpu::TextureView& target);

  bool full_size_pending() const { return receiver_.has_value(); }
  bool full_size_wanted() const { return full_size_wanted_; }
  // How many times the background has been replaced by a full-size one.
  std::uint32_t full_size_swaps() const { return full_size_swaps_; }
  std::uint32_t width() const { return configuration_.width; }
  std::uint32_t height() const { return configuration_.height; }
  std::pair<std::uint32_t, std::uint32_t> fitted_size() const { return {fitted_width_, fitted_height_}; }
  const std::vector<std::unique_ptr<element::ElementRenderer>>& renderers() const { return renderers_; }
  // How many times the layers below an animating element have been drawn anew.
  std::uint32_t held_layer_draws() const { return held_layer_draws_; }

private:
  void start_frame();
  // A frame into `target`; with `over_last`, the target holds the frame drawn
  // last and only the animated areas are drawn where that suffices. Gives
  // those areas, or none for the whole frame.
  [[nodiscard]] RendererResult<std::optional<std::vector<gpu::PixelRect>>> encode(const ClockTime& time,
                                                                                  const gpu::TextureView& target,
                                                                                  bool over_last);
  // The areas of the renderers [first, end) that animate; none when one of
  // them could change any pixel.
  std::optional<std::vector<gpu::PixelRect>> animated_areas(std::size_t first) const;
  // Each area of `target` made a copy of the held layers with the renderers
  // [first, end) drawn over it.
  [[nodiscard]] RendererResult<void> draw_areas(const gpu::TextureView& target, const ClockTime& time,
                                                std::size_t first, std::span<const gpu::PixelRect> areas);
  [[nodiscard]] RendererResult<void> show_in_window_image(const ClockTime& time);
  void write_background_quad();
  // The background (when `background`) and the renderers [first, last) into the pass.
  void record_layers(gpu::RenderPass& pass, const ClockTime& time, std::size_t first, std::size_t last,
                     bool background);
  // One pass into `target`, cleared to black, drawing `draw` into it; with
  // `from`, the target is first a copy of that texture and is not cleared.
  [[nodiscard]] RendererResult<void> draw_pass(const gpu::TextureView& target,
                                               const std::function<void(gpu::RenderPass&)>& draw,
                                               const gpu::Texture* from = nullptr);
  // The held layers for this frame: drawn anew unless the last ones show the same.
  [[nodiscard]] RendererResult<void> hold_layers_below(const ClockTime& time, std::size_t animating);

  // While an element animates (a digit fading), the frames differ only from it
  // up: the layers below it (background, hands) are drawn once into a texture
  // of the window's size and each frame starts from that.
  struct HeldLayers {
    gpu_context::TextureBinding binding;
    gpu::Buffer quad;               // the whole window
    std::optional<ClockTime> time{};  // what they show; nothing when they must be drawn again
    std::size_t below = 0;
    std::uint64_t generation = 0;
  };
  std::optional<HeldLayers> held_;
  std::uint64_t generation_ = 0;  // moves when anything but the time changes what the layers show
  std::uint32_t held_layer_draws_ = 0;
  // What a target drawn through draw_over_last shows over the held layers:
  // they as of that draw, and the areas the elements above animated in.
  struct KeptFrame {
    std::uint32_t held_draw = 0;
    std::size_t below = 0;
    std::vector<gpu::PixelRect> areas;
  };
  std::optional<KeptFrame> kept_;
  std::shared_ptr<render::gpu::RenderTarget> window_image_;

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
