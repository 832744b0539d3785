#pragma once
// swfrun's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace swfrun {

struct Options {
  std::string movie;
  // Frames to run; none: the movie's own frame count.
  std::optional<std::uint32_t> frames;
  // The wall clock at the first frame, milliseconds since 1970 (UTC).
  std::int64_t now_ms = 0;
  // The local zone's offset from UTC, in minutes.
  std::int32_t tz_minutes = 0;
  // The random source's first state; none: seeded from the clock.
  std::optional<std::uint32_t> seed;
  // The time a frame's scripts may take, in seconds of the virtual clock.
  double script_limit_s = 15.0;
  bool help = false;
};

// The options, or the message that says what is wrong with them.
base::Result<Options, std::string> parse_options(const std::vector<std::string_view>& args);

extern const char* const kUsage;

}  // namespace swfrun
