// swfrender: plays a movie headless up to one frame under a fixed clock,
// prints the command list that frame draws and, when asked, draws it on the
// GPU and writes the picture (see usage() for the details).
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/allocator.hpp"
#include "base/file.hpp"
#include "base/log.hpp"
#include "command_text.hpp"
#include "core/bitmap/bitmap_data.hpp"
#include "core/bitmap/operations.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/runtime/backend/local_navigator.hpp"
#include "core/player/wiring/preload.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "gpu_frame.hpp"
#include "options.hpp"
#include "png_file.hpp"
#include "render/null_backend.hpp"
#include "swf/container.hpp"
#include "tool_support/virtual_clock.hpp"

// The GPU objects live until the process ends: destroying the instance
// unloads the driver, whose caches the leak checker then cannot name. (Of
// external linkage, so that the store that keeps them is never dropped.)
swfrender::GpuFrame* swfrender_kept_gpu = nullptr;

namespace {

using namespace kestrune;

std::chrono::microseconds frame_duration(const SwfMovie& movie) {
  const double rate = movie.header.header.frame_rate.to_f64();
  if (!(rate >= 0.01 && rate <= 1000.0)) return std::chrono::microseconds(1000000 / 24);
  return std::chrono::microseconds(static_cast<std::int64_t>(std::llround(1e6 / rate)));
}

// The stage's size in whole pixels, at least 1 and at most the largest picture.
std::uint32_t stage_pixels(std::int32_t min, std::int32_t max) {
  const double pixels = std::ceil((static_cast<double>(max) - static_cast<double>(min)) / 20.0);
  if (!(pixels >= 1.0)) return 1;
  return pixels > 8192.0 ? 8192u : static_cast<std::uint32_t>(pixels);
}

StageQuality quality_for(std::uint32_t samples) {
  switch (samples) {
    case 1: return StageQuality::Low;
    case 2: return StageQuality::Medium;
    default: return StageQuality::High;
  }
}

base::Result<std::shared_ptr<const SwfMovie>, std::string> read_movie(const std::string& path) {
  auto bytes = base::read_file_bounded(path, swf::read::MAX_DECOMPRESSED_LEN);
  if (!bytes) return std::unexpected(bytes.error().message);
  std::error_code ec;
  const std::string url = "file://" + std::filesystem::absolute(path, ec).string();
  auto decoded = SwfMovie::from_data(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
                                     url);
  if (!decoded)
    return std::unexpected(fmt::format("{}: not a movie that can be read: {}", path, decoded.error().message()));
  return std::make_shared<const SwfMovie>(std::move(*decoded));
}

// The root clip drawn by BitmapData.draw into an opaque store of the
// picture's size filled with the stage's colour: the store's RGBA bytes.
std::vector<std::uint8_t> draw_through_bitmap_data(PlayerCell& player, render::RenderBackend& backend,
                                                   std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> rgba;
  lock_player_or_die(player)->apply_update([&](UpdateContext& context) {
    const auto root = movie_clip::root_clip(context);
    const swf::Color background = context.stage.background_color.value_or(swf::Color{255, 255, 255, 255});
    auto made = BitmapData::new_filled(context.mc, width, height, false,
                                       (std::uint32_t{background.r} << 16) | (background.g << 8) | background.b);
    if (!made) return;
    const BitmapDataWrapper store = BitmapDataWrapper::make(context.mc, std::move(*made));
    BitmapContext bitmap_context{context.mc, backend};
    if (root) {
      bitmap::operations::DrawOptions draw_options;
      draw_options.quality = context.stage.quality;
      bitmap::operations::draw(bitmap_context, store, root->as_display_object(), draw_options,
                               {&context.library, context.display_stage});
    }
    store.sync(backend);
    const auto words = store.read()->pixels();
    rgba.assign(reinterpret_cast<const std::uint8_t*>(words.data()),
                reinterpret_cast<const std::uint8_t*>(words.data()) + words.size_bytes());
  });
  return rgba;
}

int run(const swfrender::Options& options) {
  auto movie = read_movie(options.movie);
  if (!movie) {
    fmt::print(stderr, "swfrender: {}\n", movie.error());
    return 1;
  }
  const swf::Rectangle& stage = (*movie)->header.header.stage_size;
  const std::uint32_t width = options.width.value_or(stage_pixels(stage.x_min.value, stage.x_max.value));
  const std::uint32_t height = options.height.value_or(stage_pixels(stage.y_min.value, stage.y_max.value));

  std::unique_ptr<swfrender::GpuFrame> gpu;
  std::unique_ptr<render::RenderBackend> null_backend;
  if (options.out) {
    auto made = swfrender::GpuFrame::create(width, height);
    if (!made) {
      fmt::print(stderr, "swfrender: {}\n", made.error());
      return 1;
    }
    gpu = std::move(*made);
  } else {
    null_backend = std::make_unique<render::NullRenderer>(render::ViewportDimensions{width, height, 1.0});
  }
  render::RenderBackend& backend = gpu ? gpu->backend() : *null_backend;

  swfrender::CommandText text;
  std::string printed;
  const auto inspect = [&](const render::CommandList& commands,
                           const std::vector<render::BitmapCacheEntry>& cache_entries) {
    printed = text.frame(commands, cache_entries);
  };
  tool_support::VirtualClock clock{std::chrono::milliseconds(options.clock.now_ms), options.clock.zone};
  // The movie reads the files of its own folder; its load tasks run between
  // frames, with the player unlocked.
  std::error_code ec;
  auto navigator = std::make_unique<LocalNavigatorBackend>(
      std::filesystem::absolute(options.movie, ec).parent_path().string());
  const std::shared_ptr<loader::LocalExecutor> tasks = navigator->executor();
  PlayerBuilder builder;
  // The virtual clock makes frames repeat; the script time limit still
  // counts real time, as the player's does.
  builder.with_clock(clock)
      .with_navigator(std::move(navigator))
      .with_script_clock(base::SystemClock::instance())
      .with_movie(*movie)
      .with_viewport_dimensions(width, height, 1.0)
      .with_quality(quality_for(options.samples))
      .with_renderer(display_object::render_seam(backend, {}, inspect));
  const PlayerHandle player = builder.build();
  if (options.clock.seed)
    lock_player_or_die(*player)->with_context([&](UpdateContext& context) { context.rng = *options.clock.seed; });
  for (std::uint32_t frame = 1; frame <= options.frame; ++frame) {
    lock_player_or_die(*player)->run_frame();
    tasks->run_until_stalled();
    clock.advance(frame_duration(**movie));
  }
  if (options.goto_frame) {
    // As a script's gotoAndStop: the root seeks the frame and stops, then the
    // actions the goto queued run.
    lock_player_or_die(*player)->apply_update([&](UpdateContext& context) {
      const auto root = movie_clip::root_clip(context);
      if (!root) return;
      DisplayContext display = display_object::display_context(context);
      root->seek_frame(display, *options.goto_frame, true);
    });
  }
  std::optional<std::vector<std::uint8_t>> drawn;
  if (options.through_bitmap_data) {
    drawn = draw_through_bitmap_data(*player, backend, width, height);
  } else {
    lock_player_or_die(*player)->render();
    fmt::print("{}", printed);
    std::fflush(stdout);
  }

  if (gpu) {
    auto pixels = drawn ? base::Result<std::vector<std::uint8_t>, std::string>(std::move(*drawn)) : gpu->read_back();
    if (!pixels) {
      fmt::print(stderr, "swfrender: {}\n", pixels.error());
      return 1;
    }
    if (!render::gpu::testing::write_png(*options.out, {gpu->width(), gpu->height(), std::move(*pixels)})) {
      fmt::print(stderr, "swfrender: {}: cannot be written\n", *options.out);
      return 1;
    }
    // Said, so that a test of a silent run cannot pass without the layers.
    if (!gpu->validating())
      fmt::print(stderr, "swfrender: drawn without the GPU's validation layers (not installed)\n");
    const std::uint64_t messages = gpu->validation_messages();
    swfrender_kept_gpu = gpu.release();
    if (messages > 0) {
      fmt::print(stderr, "swfrender: the GPU's validation layers reported {} messages\n", messages);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  base::retain_freed_memory();
  base::log::init_from_env();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  auto options = swfrender::parse_options(args);
  if (!options) {
    fmt::print(stderr, "swfrender: {}\n{}", options.error(), swfrender::usage());
    return 2;
  }
  if (options->help) {
    fmt::print("{}", swfrender::usage());
    return 0;
  }
  return run(*options);
}
