#include "options.hpp"

#include <fmt/format.h>

#include <charconv>
#include <limits>

namespace swfrun {

const char* const kUsage =
    "usage: swfrun MOVIE [--frames N] [--now T] [--tz +HHMM] [--seed S] [--script-limit SECONDS]\n"
    "\n"
    "Runs the ActionScript 1 and 2 code of a movie headless and prints what it\n"
    "traces, one line per trace, on standard output.\n"
    "\n"
    "The movie plays in a player without a window: DoInitAction blocks run as\n"
    "the movie is read, clips play their timelines, frame code runs at the end\n"
    "of each frame through the player's action queue, and script timers fire as\n"
    "the clock moves.\n"
    "\n"
    "The clock is virtual, so runs repeat exactly: it starts at --now and moves\n"
    "by one frame's duration between frames and by a fixed step at every reading\n"
    "during a frame, so a script that never ends meets the time limit after a\n"
    "fixed number of actions (100 million a second of the limit) and stops the\n"
    "movie's scripts.\n"
    "\n"
    "  --frames N   frames to run (default: the movie's frame count)\n"
    "  --now T      the wall clock at the start, in milliseconds since 1970 UTC (default 0)\n"
    "  --tz +HHMM   the local time zone's offset from UTC; kept for the Date class,\n"
    "               which this build does not have yet, so it changes nothing today\n"
    "  --seed S     the first state of the random source (default: seeded from the clock)\n"
    "  --script-limit SECONDS\n"
    "               the time a frame's scripts may take on the virtual clock (default 15)\n"
    "\n"
    "Exit status: 0 when the movie ran, 1 when it could not be read, 2 for bad usage.\n";

namespace {

template <class T>
std::optional<T> parse_number(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "+HHMM" or "-HHMM", hours up to 14 and minutes below 60.
std::optional<std::int32_t> parse_zone(std::string_view text) {
  if (text.size() != 5 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  const auto hours = parse_number<std::int32_t>(text.substr(1, 2));
  const auto minutes = parse_number<std::int32_t>(text.substr(3, 2));
  if (!hours || !minutes || *hours > 14 || *minutes > 59) return std::nullopt;
  const std::int32_t total = *hours * 60 + *minutes;
  return text[0] == '-' ? -total : total;
}

}  // namespace

base::Result<Options, std::string> parse_options(const std::vector<std::string_view>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      return options;
    }
    const bool takes_value =
        arg == "--frames" || arg == "--now" || arg == "--tz" || arg == "--seed" || arg == "--script-limit";
    if (takes_value) {
      if (i + 1 == args.size()) return std::unexpected(fmt::format("{} needs a value", arg));
      const std::string_view value = args[++i];
      if (arg == "--frames") {
        options.frames = parse_number<std::uint32_t>(value);
        if (!options.frames) return std::unexpected(fmt::format("--frames: not a frame count: {}", value));
      } else if (arg == "--now") {
        const auto now = parse_number<std::int64_t>(value);
        if (!now) return std::unexpected(fmt::format("--now: not a time in milliseconds: {}", value));
        options.now_ms = *now;
      } else if (arg == "--tz") {
        const auto zone = parse_zone(value);
        if (!zone) return std::unexpected(fmt::format("--tz: not an offset of the form +HHMM: {}", value));
        options.tz_minutes = *zone;
      } else if (arg == "--script-limit") {
        const auto limit_s = parse_number<double>(value);
        if (!limit_s || !(*limit_s >= 0 && *limit_s <= 3600))
          return std::unexpected(fmt::format("--script-limit: not a number of seconds up to 3600: {}", value));
        options.script_limit_s = *limit_s;
      } else {
        options.seed = parse_number<std::uint32_t>(value);
        if (!options.seed) return std::unexpected(fmt::format("--seed: not a 32-bit number: {}", value));
      }
      continue;
    }
    if (arg.starts_with("-")) return std::unexpected(fmt::format("unknown option: {}", arg));
    if (!options.movie.empty()) return std::unexpected(std::string("only one movie can be run"));
    options.movie = std::string(arg);
  }
  if (options.movie.empty()) return std::unexpected(std::string("no movie given"));
  return options;
}

}  // namespace swfrun
