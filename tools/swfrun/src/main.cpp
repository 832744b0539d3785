// swfrun: runs the ActionScript 1 and 2 code of a movie headless and prints
// its traces on standard output (see kUsage for what runs and how time moves).
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/file.hpp"
#include "base/log.hpp"
#include "core/avm1/action_queue.hpp"
#include "core/avm1/headless_host.hpp"
#include "core/avm1/runtime.hpp"
#include "avm2_runner.hpp"
#include "movie_frames.hpp"
#include "options.hpp"
#include "swf/container.hpp"
#include "virtual_clock.hpp"

namespace {

using namespace kestrune;

struct RunRoot {
  AvmStringInterner strings;
  avm1::Avm1 avm1;
  avm1::ActionQueue queue;
  std::optional<avm1::DisplayHandle> root_clip;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(strings);
    tracer.trace(avm1);
    tracer.trace(queue);
    tracer.trace(root_clip);
  }
};

// The player version the headless run reports.
constexpr std::uint8_t kPlayerVersion = 32;

std::chrono::microseconds frame_duration(const SwfMovie& movie) {
  const double rate = movie.header.header.frame_rate.to_f64();
  if (!(rate >= 0.01 && rate <= 1000.0)) return std::chrono::microseconds(1000000 / 24);
  return std::chrono::microseconds(static_cast<std::int64_t>(std::llround(1e6 / rate)));
}

int run(const swfrun::Options& options) {
  auto bytes = base::read_file_bounded(options.movie, swf::read::MAX_DECOMPRESSED_LEN);
  if (!bytes) {
    fmt::print(stderr, "swfrun: {}\n", bytes.error().message);
    return 1;
  }
  std::error_code ec;
  const std::string url = "file://" + std::filesystem::absolute(options.movie, ec).string();
  auto decoded =
      SwfMovie::from_data(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), url);
  if (!decoded) {
    fmt::print(stderr, "swfrun: {}: not a movie that can be read: {}\n", options.movie, decoded.error().message());
    return 1;
  }
  const auto movie = std::make_shared<const SwfMovie>(std::move(*decoded));
  if (swfrun::has_abc(movie)) return swfrun::run_avm2(options, movie);
  const std::vector<swfrun::FrameScripts> frames = swfrun::root_frame_scripts(movie);
  const std::uint8_t version = movie->version();
  const std::uint32_t frame_count =
      options.frames.value_or(std::max<std::uint32_t>(1, movie->header.header.num_frames));

  swfrun::VirtualClock clock{std::chrono::milliseconds(options.now_ms)};
  avm1::ScriptTiming timing;
  timing.max_execution_duration = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double>(options.script_limit_s));
  timing.player_created = clock.now();
  avm1::AvmRng rng(options.seed.value_or(0));
  avm1::HeadlessDisplay display(version);
  for (const auto& frame : frames) display.root_frames.push_back(frame.actions);
  avm1::HeadlessPlayer player;

  gc::Arena<RunRoot> arena([](gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    StringContext sc{mc, strings};
    avm1::Avm1 avm1(sc, kPlayerVersion);
    return RunRoot{std::move(strings), std::move(avm1), avm1::ActionQueue(), std::nullopt};
  });

  std::vector<bool> initialized(frames.size(), false);
  for (std::uint32_t k = 0; k < frame_count; ++k) {
    const std::size_t index = k % frames.size();
    arena.mutate([&](gc::Mutation& mc, RunRoot& root) {
      avm1::Context cx{mc, StringContext{mc, root.strings}, root.avm1, clock, timing, rng, display, player};
      if (!root.root_clip) root.root_clip = avm1::HeadlessDisplay::make_root(cx, version);
      const avm1::DisplayHandle clip = *root.root_clip;
      display.root = clip;
      player.stage_clip = clip;
      timing.begin_update(clock.now());
      if (!initialized[index]) {
        initialized[index] = true;
        for (const SwfSlice& code : frames[index].init_actions) avm1::run_stack_frame_for_init_action(cx, clip, code);
      }
      for (const SwfSlice& code : frames[index].actions)
        root.queue.queue_action(clip, avm1::action_type::Normal{code}, false);
      avm1::run_queued_actions(cx, root.queue);
    });
    for (const std::string& line : player.traces) fmt::print("{}\n", line);
    for (const std::string& line : player.warnings) fmt::print(stderr, "{}\n", line);
    player.traces.clear();
    player.warnings.clear();
    std::fflush(stdout);
    arena.collect_debt();
    clock.advance(frame_duration(*movie));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  base::log::init_from_env();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  auto options = swfrun::parse_options(args);
  if (!options) {
    fmt::print(stderr, "swfrun: {}\n{}", options.error(), swfrun::kUsage);
    return 2;
  }
  if (options->help) {
    fmt::print("{}", swfrun::kUsage);
    return 0;
  }
  return run(*options);
}
