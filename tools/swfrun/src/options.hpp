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
  bool help = false;
};

// The options, or the message that says what is wrong with them.
base::Result<Options, std::string> parse_options(const std::vector<std::string_view>& args);

std::string usage();

}  // namespace swfrun
