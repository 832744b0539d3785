#pragma once
// swfrender's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "tool_support/clock_options.hpp"

namespace swfrender {

struct Options {
  std::string movie;
  std::uint32_t frame = 1;  // the frames played, counted from 1
  // After playing, go to this frame as a script's gotoAndStop does.
  std::optional<std::uint16_t> goto_frame;
  std::optional<std::string> out;  // the PNG to write
  // The picture's size in pixels; none: the movie's stage size.
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::uint32_t samples = 4;  // per pixel: 1, 2 or 4
  // Draw the root clip into a BitmapData of the picture's size (filled with
  // the stage's colour) and write that store, instead of the stage's frame.
  bool through_bitmap_data = false;
  tool_support::ClockOptions clock;
  bool help = false;
};

// The options, or the message that says what is wrong with them.
base::Result<Options, std::string> parse_options(const std::vector<std::string_view>& args);

std::string usage();

}  // namespace swfrender
