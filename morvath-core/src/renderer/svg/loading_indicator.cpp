/*
 * Animates a logo while a face is loading. The time since construction gives an angle, the angle
 * gives an SVG text, and the text is rasterised, uploaded and drawn in a pass of its own.
 * render_frame shows the result on the surface and limits the frame rate, while draw renders into
 * a given target at once; both go through encode. The last picture is kept with its text, so a
 * frame with the same text is not rasterised again.
 */
#include "morvath/renderer/svg/loading_indicator.hpp"

#include <cmath>
#include <span>

#include "base/log.hpp"
#include "morvath/renderer/gpu_context/texture_binding.hpp"
#include "morvath/renderer/svg/loading_logo.hpp"
#include "morvath/svg/raster.hpp"

namespace morvath::renderer::svg {
namespace {

constexpr std::string_view kLoadingIndicatorLog = "morvath_core::renderer::svg::loading";
// At most about 60 frames a second.
constexpr std::chrono::milliseconds kFrameInterval{16};
// Seconds the logo rests before its first turn; kCycle below is the length of one turn in seconds.
constexpr float kStill = 0.3f;
constexpr float kCycle = 2.2f;

// The ease-in-out timing curve with control points (0.55, 0) and (0.45, 1).
float bezier_x(float s) { return 3 * (1 - s) * (1 - s) * s * 0.55f + 3 * (1 - s) * s * s * 0.45f + s * s * s; }
// The control heights are 0 and 1, so the term of the first point drops out and that of the second
// needs no factor.
float bezier_y(float s) { return 3 * (1 - s) * s * s + s * s * s; }

}  // namespace

// Angle in degrees after the given time. At 1.4 s, p is (1.4 - 0.3) / 2.2 = 0.5, the middle of a
// symmetric curve, so the angle is 180.
float loading_angle(std::chrono::nanoseconds elapsed) {
  const float t = std::chrono::duration<float>(elapsed).count();
  if (t < kStill) return 0.0f;
  // Each cycle starts again from 0, which looks the same as the 360 degrees it ended on.
  const float p = std::fmod(t - kStill, kCycle) / kCycle;
  float low = 0.0f;
  float high = 1.0f;
  // The curve gives both x and y from s, so s is first searched for by halving. This works because
  // bezier_x rises steadily from 0 to 1; thirty halvings narrow s to about a billionth.
  for (int i = 0; i < 30; ++i) {
    const float mid = (low + high) / 2;
    if (p > bezier_x(mid)) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return bezier_y((low + high) / 2) * 360.0f;
}

// Needs no GPU device, so the resting picture can be made beforehand and handed over through
// offer_logo. It then serves the first 0.3 s, while the angle is 0.
Result<LoadingLogo> LoadingLogo::still(std::uint32_t width, std::uint32_t height) {
  std::string text = loading_logo_svg(0.0f);
  morvath::svg::Image image = OSTREL_TRY(morvath::svg::raster::rasterize(text, width, height));
  return LoadingLogo{std::move(text), width, height, std::move(image)};
}

// The animation is timed from here, not from the first frame. The clock is kept as a pointer and
// must outlive the indicator.
LoadingIndicator::LoadingIndicator(std::uint32_t width, std::uint32_t height, gpu::Device device, gpu::Queue queue,
                                   std::optional<gpu::Surface> surface, std::shared_ptr<const SvgPipelines> pipelines,
                                   const base::Clock& clock)
    : width_(width),
      height_(height),
      device_(std::move(device)),
      queue_(std::move(queue)),
      surface_(std::move(surface)),
      pipelines_(std::move(pipelines)),
      clock_(&clock),
      start_(clock.now()) {}

RendererResult<void> LoadingIndicator::render_frame() {
  const auto now = clock_->now();
  // A call that comes too early succeeds without drawing. The first call has no earlier frame and
  // passes.
  if (last_frame_ && now - *last_frame_ < kFrameInterval) return {};
  if (!surface_) return {};
  gpu::SurfaceTexture frame = OSTREL_TRY(surface_->get_current_texture());
  gpu::TextureView view = OSTREL_TRY(frame.texture().create_view());
  OSTREL_TRY(encode(view));
  OSTREL_TRY(frame.present());
  base::log::debug(kLoadingIndicatorLog, "Loading indicator frame presented");
  // Read again after presenting, so the interval counts from the end of the frame. A failed frame
  // does not get here, and the next call may try again at once.
  last_frame_ = clock_->now();
  return {};
}

// Not held back by the frame interval, but it counts as a frame, so a render_frame right after it
// is skipped.
RendererResult<void> LoadingIndicator::draw(const gpu::TextureView& target) {
  OSTREL_TRY(encode(target));
  last_frame_ = clock_->now();
  return {};
}

void LoadingIndicator::offer_logo(LoadingLogo logo) {
  // A logo of another size is ignored, and the one already held stays.
  if (logo.width == width_ && logo.height == height_) logo_ = std::move(logo);
}

RendererResult<const morvath::svg::Image*> LoadingIndicator::logo_image(float angle) {
  std::string text = loading_logo_svg(angle);
  if (!logo_ || logo_->text != text) {
    auto image = morvath::svg::raster::rasterize(text, width_, height_);
    if (!image) return std::unexpected(RendererError(image.error()));
    ++rasterised_logos_;
    logo_ = LoadingLogo{std::move(text), width_, height_, std::move(*image)};
  }
  return &logo_->image;
}

RendererResult<void> LoadingIndicator::encode(const gpu::TextureView& target) {
  const float angle = loading_angle(clock_->now() - start_);
  const morvath::svg::Image& image = *OSTREL_TRY(logo_image(angle));
  // Fits the image into the window by comparing the two width-to-height ratios.
  const Quad quad = letterbox_quad(static_cast<float>(width_) / static_cast<float>(height_),
                                   static_cast<float>(image.width) / static_cast<float>(image.height));
  OSTREL_TRY(queue_.write_buffer(pipelines_->vertex_buffer, 0, std::as_bytes(std::span(quad))));
  // Made anew each frame and released after it: the logo changes every frame.
  gpu_context::TextureBinding texture = OSTREL_TRY(
      gpu_context::create_texture_bind_group(device_, queue_, image, "Loading Indicator"));
  gpu::CommandEncoder encoder = OSTREL_TRY(device_.create_command_encoder("Loading Encoder"));
  {
    // The pass has to end before the encoder can finish. It clears the target first, so parts the
    // quad does not cover show the dark background colour.
    gpu::RenderPass pass = OSTREL_TRY(encoder.begin_render_pass(
        {"Loading Render Pass",
         {gpu::RenderPassColorAttachment{
             target, std::nullopt, gpu::LoadOp::Clear, {0.008, 0.008, 0.01, 1.0}, gpu::StoreOp::Store}},
         std::nullopt}));
    pass.set_vertex_buffer(0, pipelines_->vertex_buffer);
    pass.set_index_buffer(pipelines_->index_buffer, gpu::IndexFormat::Uint16);
    pass.set_pipeline(pipelines_->static_pipeline);
    pass.set_bind_group(0, texture.bind_group);
    pass.draw_indexed(6, 1, 0, 0, 0);
    pass.end();
  }
  gpu::CommandBuffer commands = OSTREL_TRY(encoder.finish());
  OSTREL_TRY(queue_.submit(std::move(commands)));
  return {};
}

}  // namespace morvath::renderer::svg
