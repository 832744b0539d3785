/*
 * Turns the command line into an Options, or into a message about the first thing found wrong with
 * it. The arguments are walked once from left to right, each value being checked and stored as it
 * is met. Rules that involve more than one option wait until the walk is over, so the order on the
 * command line does not matter to them. Clock options are recognised and read by tool_support,
 * which also supplies their part of the help text.
 */
#include "options.hpp"

#include <fmt/format.h>

namespace swfrender {

namespace {

using tool_support::parse_number;

// The largest picture side: the GPU's usual texture limit.
constexpr std::uint32_t kMaxSide = 8192;
// Frames beyond this are refused: a run is meant to reach its frame in seconds.
constexpr std::uint32_t kMaxFrame = 100000;

// "WxH" with both sides from 1 to kMaxSide.
bool parse_size(std::string_view text, Options& options) {
  // The split is at the first 'x', so "640x480" gives 640 and 480, while "0x10" is a width of 0
  // and is refused, not read as hexadecimal.
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto width = parse_number<std::uint32_t>(text.substr(0, x));
  const auto height = parse_number<std::uint32_t>(text.substr(x + 1));
  if (!width || !height || *width == 0 || *height == 0 || *width > kMaxSide || *height > kMaxSide) return false;
  // Stored only once both sides have passed, so a refused size changes neither.
  options.width = *width;
  options.height = *height;
  return true;
}

}  // namespace

std::string usage() {
  return std::string(
             "usage: swfrender MOVIE (--frame N | --goto N) [--out F.png] [--size WxH] [--samples S] [--now T]\n"
             "       [--tz ZONE] [--seed S] [--through-bitmapdata]\n"
             "\n"
             "Plays a movie headless up to frame N under a fixed clock and prints the\n"
             "command list that frame draws (with --goto, the frame it went to): the\n"
             "cached bitmaps refreshed first, then the frame's commands, one line each,\n"
             "nested lists indented. Handles are\n"
             "numbered in the order they first appear. With --out the frame is also\n"
             "drawn on the GPU and written as a PNG; caches are refreshed only there,\n"
             "since the command list alone draws nothing offscreen.\n"
             "\n"
             "  --frame N    play N frames, from 1, and draw the last one\n"
             "  --goto N     then go to frame N, from 1, as a script's gotoAndStop does, and draw\n"
             "               that (a movie that stops early still reaches it); without --frame,\n"
             "               after the first frame\n"
             "  --out F.png  draw the frame on the GPU and write it to F.png\n"
             "  --size WxH   the picture's size in pixels (default: the movie's stage size)\n"
             "  --samples S  samples per pixel on the GPU: 1, 2 or 4 (default 4)\n"
             "  --through-bitmapdata\n"
             "               with --out, draw the root clip into a BitmapData of the picture's\n"
             "               size filled with the stage's colour, and write that store\n") +
         tool_support::kClockUsage +
         "\n"
         "Exit status: 0 when the frame was drawn, 1 when the movie could not be read or\n"
         "drawn (or the GPU's validation reported anything), 2 for bad usage.\n";
}

// A repeated option overwrites its earlier value, but a second movie is an error.
base::Result<Options, std::string> parse_options(const std::vector<std::string_view>& args) {
  Options options;
  // Needed because options.frame already defaults to 1, so its value cannot tell whether --frame
  // was given.
  bool frame_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "-h" || arg == "--help") {
      // Returning here skips the closing checks, so --help works without a movie. A bad argument
      // before it is still reported first.
      options.help = true;
      return options;
    }
    if (arg == "--through-bitmapdata") {
      options.through_bitmap_data = true;
      continue;
    }
    // An option with a branch below must also be named here, or it ends up as an unknown option.
    const bool takes_value = arg == "--frame" || arg == "--goto" || arg == "--out" || arg == "--size" ||
                             arg == "--samples" || tool_support::is_clock_option(arg);
    if (takes_value) {
      if (i + 1 == args.size()) return std::unexpected(fmt::format("{} needs a value", arg));
      // The value is taken whatever it looks like: "--out --help" names a file "--help".
      const std::string_view value = args[++i];
      if (arg == "--frame") {
        const auto frame = parse_number<std::uint32_t>(value);
        if (!frame || *frame == 0 || *frame > kMaxFrame)
          return std::unexpected(fmt::format("--frame: not a frame number from 1 to {}: {}", kMaxFrame, value));
        options.frame = *frame;
        frame_given = true;
      } else if (arg == "--goto") {
        // The 16-bit type sets the upper limit: 65536 does not fit and is refused.
        const auto frame = parse_number<std::uint16_t>(value);
        if (!frame || *frame == 0)
          return std::unexpected(fmt::format("--goto: not a frame number from 1 to 65535: {}", value));
        options.goto_frame = *frame;
      } else if (arg == "--out") {
        options.out = std::string(value);
      } else if (arg == "--size") {
        if (!parse_size(value, options))
          return std::unexpected(fmt::format("--size: not WxH with sides from 1 to {}: {}", kMaxSide, value));
      } else if (arg == "--samples") {
        const auto samples = parse_number<std::uint32_t>(value);
        if (!samples || (*samples != 1 && *samples != 2 && *samples != 4))
          return std::unexpected(fmt::format("--samples: not 1, 2 or 4: {}", value));
        options.samples = *samples;
      } else if (const auto wrong = tool_support::read_clock_option(arg, value, options.clock)) {
        return std::unexpected(*wrong);
      }
      continue;
    }
    // A movie whose name begins with a dash has to be given with a path, such as "./-a.swf".
    if (arg.starts_with("-")) return std::unexpected(fmt::format("unknown option: {}", arg));
    if (!options.movie.empty()) return std::unexpected(std::string("only one movie can be drawn"));
    options.movie = std::string(arg);
  }
  if (options.movie.empty()) return std::unexpected(std::string("no movie given"));
  // With --goto alone, the default of one played frame stands.
  if (!frame_given && !options.goto_frame) return std::unexpected(std::string("--frame or --goto is required"));
  // In this mode the command list is not printed, so the PNG is the run's only result.
  if (options.through_bitmap_data && !options.out)
    return std::unexpected(std::string("--through-bitmapdata needs --out"));
  return options;
}

}  // namespace swfrender
