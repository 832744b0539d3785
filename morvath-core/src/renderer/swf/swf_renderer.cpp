#include "morvath/renderer/swf/swf_renderer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/log.hpp"
#include "core/player/player.hpp"
#include "core/runtime/backend/local_navigator.hpp"
#include "morvath/clock_grid.hpp"
#include "morvath/renderer/swf/player.hpp"
#include "morvath/timing.hpp"
#include "render/gpu/backend.hpp"

namespace morvath::renderer::swf {
namespace {

constexpr std::string_view kSwfRendererLog = "morvath_core::renderer::swf::renderer";
constexpr std::string_view kPoisoned = "an earlier frame failed while holding it";

Result<kestrune::SwfMovie> load(const SwfInput& input) {
  if (const auto* path = std::get_if<std::string>(&input)) return load_file(*path);
  return load_embedded(std::get<std::span<const std::uint8_t>>(input));
}

// The window's size in physical pixels, a zero side counting as 1, and its scale factor.
Viewport window_viewport(const std::shared_ptr<platform::Window>& window) {
  if (!window) return {};
  const platform::PhysicalSize size = window->inner_size();
  return {std::max<std::uint32_t>(size.width, 1), std::max<std::uint32_t>(size.height, 1), window->scale_factor()};
}

// The context on the primary back-ends, else on every back-end; the second
// failure is the result, its kind unchanged.
RendererResult<std::unique_ptr<SwfGpuContext>> create_context(GpuContextFactory& gpu,
                                                              const std::shared_ptr<platform::Window>& window) {
  auto primary = gpu.create_context(gpu::Backends::primary(), window);
  if (primary) return primary;
  base::log::info(kSwfRendererLog, "No adapter on the primary backends ({}), trying all", primary.error().message);
  return gpu.create_context(gpu::Backends::all(), window);
}

}  // namespace

RendererResult<std::unique_ptr<SwfRenderer>> SwfRenderer::create(const SwfInput& input,
                                                                 const std::shared_ptr<platform::Window>& window,
                                                                 const Settings& settings, GpuContextFactory& gpu,
                                                                 const base::Clock& clock, RunEndCheck run_end) {
  const base::Clock::Monotonic started = clock.now();
  auto loaded = load(input);
  if (!loaded) {
    // The built-in face is part of the program: when it cannot be read the
    // user is shown why rather than a screen that ends at once.
    if (std::holds_alternative<std::span<const std::uint8_t>>(input))
      return std::unexpected(RendererError::unreadable(loaded.error().message));
    return std::unexpected(RendererError(loaded.error()));
  }
  kestrune::SwfMovie movie = std::move(*loaded);
  Timing timing("Startup", started, clock);

  const ::swf::Rectangle& stage = movie.header.header.stage_size;
  base::log::info(kSwfRendererLog, "SWF loaded: {}x{} at {} fps, version {}",
                  (static_cast<double>(stage.x_max.value) - stage.x_min.value) / 20.0,
                  (static_cast<double>(stage.y_max.value) - stage.y_min.value) / 20.0,
                  movie.header.header.frame_rate.to_f64(), movie.version());
  for (auto& parameter : flash_vars(settings)) movie.parameters.push_back(std::move(parameter));
  timing.phase("swf parse");

  const Viewport viewport = window_viewport(window);
  std::unique_ptr<SwfGpuContext> context = OSTREL_TRY(create_context(gpu, window));
  OSTREL_TRY(context->request_device());
  auto backend = context->create_backend(viewport.width, viewport.height);
  if (!backend) {
    return std::unexpected(
        RendererError::other(fmt::format("Failed to create Kestrune renderer: {}", backend.error())));
  }
  timing.phase("gpu init");

  // A movie given by path reads the files of its own folder; the built-in
  // face keeps the null navigator.
  std::unique_ptr<kestrune::NavigatorBackend> navigator;
  std::shared_ptr<kestrune::loader::LocalExecutor> tasks;
  if (const auto* path = std::get_if<std::string>(&input)) {
    auto local = std::make_unique<kestrune::LocalNavigatorBackend>(movie_folder(*path));
    tasks = local->executor();
    navigator = std::move(local);
  }
  UnchangedFrameFilter* filter = nullptr;
  kestrune::PlayerHandle player = build_player(std::move(*backend), settings, viewport,
                                               std::make_shared<const kestrune::SwfMovie>(std::move(movie)), clock,
                                               std::move(run_end), &filter, std::move(navigator));
  timing.phase("player build");
  // The device makes and clears the frame's images while the first frame is
  // recorded, at the size and quality the build set.
  if (auto* gpu_backend = filter != nullptr ? render::backend_as<render::gpu::GpuRenderBackend>(filter->inner())
                                            : nullptr) {
    gpu_backend->prepare_frames();
    timing.phase("frame images");
  }
  timing.total();
  const bool built_in_face = std::holds_alternative<std::span<const std::uint8_t>>(input);
  return std::unique_ptr<SwfRenderer>(
      new SwfRenderer(std::move(player), clock, filter, std::move(tasks), built_in_face));
}

RendererResult<void> SwfRenderer::render(const ClockTime&) {
  // The tasks the last tick spawned, before the player is locked.
  if (tasks_) tasks_->run_until_stalled();
  const base::Clock::Monotonic now = clock_->now();
  const auto elapsed = std::max(std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_tick_),
                                std::chrono::nanoseconds::zero());
  last_tick_ = now;

  auto player = player_->lock();
  if (!player) {
    base::log::debug(kSwfRendererLog, "Player lock poisoned: {}", kPoisoned);
    return {};
  }
  // The first presented frame shows the movie's first frame, not the bare
  // background the player holds before its first frame is due.
  if (!first_frame_run_) {
    first_frame_run_ = true;
    (*player)->run_frame();
  }
  (*player)->tick(static_cast<double>(elapsed.count()) / 1e6);
  // The wait is at most one frame of the slowest rate the engine plays (a few
  // minutes), so the sum cannot overflow.
  const base::Clock::Monotonic frame_due =
      now + std::chrono::duration_cast<base::Clock::Monotonic::duration>((*player)->time_til_next_frame());
  // The first call draws while the window is still hidden, and the window is
  // shown right after it: the second call draws again for the shown window
  // even when nothing has changed, as after any loss of the window's picture.
  const bool repaint = std::exchange(repaint_, ++calls_ == 1);
  if (repaint && filter_ != nullptr) filter_->picture_lost();
  // Without the filter no frame is known to be unchanged, and none rests.
  const std::uint64_t submitted = filter_ != nullptr ? filter_->submitted() : 0;
  if ((*player)->redraw_needed() || repaint) (*player)->render();
  const bool changed = filter_ == nullptr || filter_->submitted() != submitted;
  // The grid's next instant is counted from a reading of both clocks taken
  // together after the frame: counted from the frame's start, a slow frame
  // would put the look before the instant it waits for.
  next_frame_time_ = rests_when_still_
                         ? rest_.after_frame(changed, frame_due, clock_->now(), wall_milliseconds(clock_->wall_now()))
                         : frame_due;
  return {};
}

void SwfRenderer::draw_background() {
  if (first_frame_run_) return;
  auto player = player_->lock();
  if (!player) return;
  // Nothing is on the stage yet: the frame is the background alone.
  (*player)->render();
  // The movie's time starts with its first frame, not with this picture and
  // the showing of the window.
  last_tick_ = clock_->now();
}

void SwfRenderer::resize(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return;
  auto player = player_->lock();
  if (!player) return;
  kestrune::ViewportDimensions dimensions = (*player)->viewport_dimensions();
  dimensions.width = width;
  dimensions.height = height;
  (*player)->set_viewport_dimensions(dimensions);
}

}  // namespace morvath::renderer::swf
