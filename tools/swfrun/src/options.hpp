#pragma once
// swfrun's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "tool_support/clock_options.hpp"

namespace swfrun {

// What draws the frames: nothing (the default), the test backend that keeps
// textures as pixel arrays in memory, or the GPU backend (headless).
enum class Renderer : std::uint8_t { Null, Test, Gpu };

struct Options {
  std::string movie;
  // Frames to run; none: the movie's own frame count.
  std::optional<std::uint32_t> frames;
  tool_support::ClockOptions clock;
  // The time a frame's scripts may take, in seconds of real time.
  double script_limit_s = 15.0;
  // The player's memory budget in MiB; none: the player's default.
  std::optional<std::uint32_t> memory_budget_mib;
  // Runs ActionScript 3 without the optimizer's rewrites (the type analysis
  // still checks every method).
  bool optimize = true;
  Renderer renderer = Renderer::Null;
  bool help = false;
};

// The options, or the message that says what is wrong with them.
base::Result<Options, std::string> parse_options(const std::vector<std::string_view>& args);

std::string usage();

}  // namespace swfrun
