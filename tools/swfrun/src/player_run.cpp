/*
 * Assembles a player from the options and the movie, then steps it through a fixed number of
 * frames. Each round ticks the player once, draws if a renderer was chosen, lets the load tasks
 * run, and moves the virtual clock on by one frame. The player is locked only for the tick and the
 * drawing, and again after the loop to read the error count. Script time is measured on the system
 * clock, apart from the virtual one the movie sees.
 */
#include "player_run.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/avm2/context.hpp"
#include "core/player/wiring/preload.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/runtime/backend/local_navigator.hpp"
#include "core/runtime/frame_clock.hpp"
#include "gpu_frame.hpp"
#include "render/recording_backend.hpp"
#include "tool_support/virtual_clock.hpp"

// The GPU objects live until the process ends, as swfrender keeps them:
// destroying the instance unloads the driver, whose caches the leak checker
// then cannot name.
swfrender::GpuFrame* swfrun_kept_gpu = nullptr;

namespace swfrun {

namespace {

using namespace kestrune;

class PrintingLog final : public LogBackend {
public:
  void avm_trace(std::string_view text) override { fmt::print("{}\n", text); }
  void avm_warning(std::string_view text) override { fmt::print(stderr, "{}\n", text); }
};

// The movie's FSCommands, on standard error; the tool takes each as handled.
class PrintingFsCommands final : public FsCommandProvider {
public:
  bool on_fs_command(std::string_view command, std::string_view arguments) override {
    fmt::print(stderr, "fscommand: {} {}\n", command, arguments);
    return true;
  }
};

// The time between frames, rounded to a microsecond: 30 frames per second gives 33333, and 24
// gives 41667. Rates outside 0.01 to 1000, NaN included, fall back to 1000000 / 24, which integer
// division makes 41666; this also keeps a rate of zero out of the division.
std::chrono::microseconds frame_duration(const SwfMovie& movie) {
  const double rate = movie.header.header.frame_rate.to_f64();
  if (!(rate >= 0.01 && rate <= 1000.0)) return std::chrono::microseconds(1000000 / 24);
  return std::chrono::microseconds(static_cast<std::int64_t>(std::llround(1e6 / rate)));
}

// An empty string stands for a path that could not be made absolute.
std::string movie_folder(const std::string& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  return ec ? std::string() : absolute.parent_path().string();
}

// One side of the stage in pixels, at 20 twips each: 11000 twips are 550 pixels. The subtraction
// is done in 64 bits so that extreme corners cannot overflow it. The clamp turns an empty or
// inverted rectangle into 1 and caps large stages at 4096.
std::uint32_t stage_pixels(const swf::Rectangle& stage, bool wide) {
  const std::int64_t twips = wide ? std::int64_t{stage.x_max.value} - stage.x_min.value
                                  : std::int64_t{stage.y_max.value} - stage.y_min.value;
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(twips / 20, 1, 4096));
}

}  // namespace

int run_in_player(const Options& options, std::shared_ptr<const SwfMovie> movie) {
  // Declared before the player handle and so destroyed after it; the loop below goes on advancing
  // this same object once the player is built.
  tool_support::VirtualClock clock{std::chrono::milliseconds(options.clock.now_ms), options.clock.zone};
  EngineHooks hooks;
  movie_clip::install_preload_hooks(hooks);
  // The movie reads the files of its own folder; its load tasks run between
  // frames, with the player unlocked.
  auto navigator = std::make_unique<LocalNavigatorBackend>(movie_folder(options.movie));
  // The executor has to be fetched before the navigator is moved into the builder, since the loop
  // needs it to run the load tasks.
  const std::shared_ptr<loader::LocalExecutor> tasks = navigator->executor();
  PlayerBuilder builder;
  builder.with_clock(clock)
      .with_navigator(std::move(navigator))
      .with_script_clock(base::SystemClock::instance())
      .with_log(std::make_unique<PrintingLog>())
      .with_fs_command_provider(std::make_unique<PrintingFsCommands>())
      .with_movie(movie)
      .with_engine_hooks(std::move(hooks))
      .with_load_mode(LoadMode::Blocking)
      .with_avm2_optimizer_enabled(options.optimize)
      .with_script_time_limit(
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(options.script_limit_s)));
  // Widened before the shift, so 256 MiB becomes 268435456 bytes without passing through 32 bits.
  // Without the option the builder is not told of any budget.
  if (options.memory_budget_mib) builder.with_memory_budget(std::size_t{*options.memory_budget_mib} << 20);
  const swf::Rectangle& stage = movie->header.header.stage_size;
  const std::uint32_t width = stage_pixels(stage, true);
  const std::uint32_t height = stage_pixels(stage, false);
  // Stays null unless the GPU renderer is chosen; the end of the function relies on that. Being
  // declared before the handle, it also outlives the player.
  std::unique_ptr<swfrender::GpuFrame> gpu;
  if (options.renderer == Renderer::Test) {
    auto backend =
        std::make_unique<render::testing::RecordingRenderBackend>(render::ViewportDimensions{width, height, 1.0});
    // Stage3D calls go out in order with the traces.
    backend->context3d_log()->sink = [](std::string_view line) { fmt::print("{}\n", line); };
    builder.with_viewport_dimensions(width, height, 1.0).with_render_backend(std::move(backend));
  } else if (options.renderer == Renderer::Gpu) {
    // Creating the GPU frame can fail, and then the run ends with status 1 before a player exists.
    auto made = swfrender::GpuFrame::create(width, height, false);
    if (!made) {
      fmt::print(stderr, "swfrun: {}\n", made.error());
      return 1;
    }
    gpu = std::move(*made);
    builder.with_viewport_dimensions(width, height, 1.0)
        .with_renderer(display_object::render_seam(gpu->backend(), {}, {}));
  }
  const bool draws = options.renderer != Renderer::Null;
  const PlayerHandle handle = builder.build();
  if (options.clock.seed) {
    // The seed is set after the build and before the first tick. The lock is a temporary that ends
    // with this statement, so the loop can take it again.
    lock_player_or_die(*handle)->with_context([&](UpdateContext& context) { context.rng = *options.clock.seed; });
  }

  // The minimum of one applies only to the header's count: a header saying 0 still runs one frame,
  // while --frames 0 runs none.
  const std::uint32_t frame_count = options.frames.value_or(
      std::max<std::uint32_t>(1, movie->header.header.num_frames));
  const auto step = frame_duration(*movie);
  for (std::uint32_t k = 0; k < frame_count; ++k) {
    {
      auto player = lock_player_or_die(*handle);
      // One frame's time exactly, so that each tick runs one frame.
      player->tick(frame_clock::frame_time_ms(player->frame_rate()));
      if (draws) player->render();
    }
    tasks->run_until_stalled();
    // Flushed after each frame, so the traces of finished frames are out even if a later frame
    // ends the process.
    std::fflush(stdout);
    clock.advance(step);
  }
  auto player = lock_player_or_die(*handle);
  if (movie->is_action_script_3()) {
    std::uint32_t uncaught = 0;
    // The count is only reported; uncaught script errors leave the exit status at 0.
    player->with_context([&](UpdateContext& context) { uncaught = context.avm2.uncaught_error_count; });
    fmt::print(stderr, "uncaught errors: {}\n", uncaught);
  }
  // The GPU must have finished its work before the frame object is handed over.
  if (gpu) gpu->wait_idle();
  // release() gives up ownership without destroying, so the unique_ptr does nothing at return;
  // without the GPU renderer this stores null.
  swfrun_kept_gpu = gpu.release();
  return 0;
}

}  // namespace swfrun
