/*
 * Turns the command line into an Options value or a one-line message, and holds the help text.
 * Arguments are taken from left to right in a single pass, and the first thing wrong ends it. The
 * clock options are recognised, read and described by tool_support, so this code only passes them
 * on. Nothing is printed here; the caller decides where messages and usage go.
 */
#include "options.hpp"

#include <fmt/format.h>

namespace swfrun {

// The text is kept in two halves so that the clock options' own description can stand between
// them, right after --frames in the list.
std::string usage() {
  static const char* const head =
      "usage: swfrun MOVIE [--frames N] [--now T] [--tz ZONE] [--seed S] [--script-limit SECONDS]\n"
      "              [--no-optimize] [--renderer null|test|gpu]\n"
      "\n"
      "Runs a movie headless and prints what its scripts trace, one line per\n"
      "trace, on standard output.\n"
      "\n"
      "The movie plays in a player without a window and, unless --renderer\n"
      "picks a renderer, without drawing. In\n"
      "ActionScript 1 and 2 movies DoInitAction blocks run as the movie is read,\n"
      "clips play their timelines, frame code runs at the end of each frame\n"
      "through the player's action queue, and script timers fire as the clock\n"
      "moves. In ActionScript 3 movies each frame's ABC loads when the frame is\n"
      "reached, the document class is constructed on the first frame, and frame\n"
      "scripts and frame events run in the player's frame phases; errors no\n"
      "script caught are logged on standard error as they happen, and their\n"
      "number ends the run there (\"uncaught errors: N\").\n"
      "Each FSCommand the movie sends is printed on standard error as\n"
      "\"fscommand: COMMAND ARGUMENTS\".\n"
      "\n"
      "The clock is virtual, so runs repeat exactly: it starts at --now and moves\n"
      "by one frame's duration between frames and by a fixed step at every reading\n"
      "during a frame. The script time limit is measured in real time, as the\n"
      "player does, so a frame whose scripts never end stops the movie's scripts\n"
      "after --script-limit seconds however they chain.\n"
      "\n"
      "  --frames N   frames to run (default: the movie's frame count)\n"
      "";
  static const char* const tail =
      "  --script-limit SECONDS\n"
      "               the time a frame's scripts may take, in real time (default 15)\n"
      "  --memory-budget MIB\n"
      "               the most the movie's objects may hold before its scripts are stopped\n"
      "               (default 256)\n"
      "  --no-optimize\n"
      "               run ActionScript 3 methods as verified, without the optimizer's rewrites\n"
      "  --renderer null|test|gpu\n"
      "               what draws each frame: nothing (default), a test backend keeping textures\n"
      "               in memory, or the GPU backend without a window; under the test backend\n"
      "               every call of a Stage3D context is printed with the traces, as a line\n"
      "               beginning \"Context3D#\"\n"
      "\n"
      "Exit status: 0 when the movie ran, 1 when it could not be read, 2 for bad usage.\n";
  return std::string(head) + tool_support::kClockUsage + tail;
}

using tool_support::parse_number;

// A repeated option such as --frames overwrites the earlier value, so "--frames 5 --frames 9" asks
// for 9 frames. A second movie, in contrast, is an error.
base::Result<Options, std::string> parse_options(const std::vector<std::string_view>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Help returns at once, before the check for a movie, and nothing after it is looked at.
    // Mistakes before it still win: "--bogus --help" is an error, "--help --bogus" shows the help.
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      return options;
    }
    if (arg == "--no-optimize") {
      options.optimize = false;
      continue;
    }
    // An option that takes a value must be listed here as well as handled below; otherwise it
    // falls through to the unknown option error.
    const bool takes_value = arg == "--frames" || arg == "--script-limit" || arg == "--memory-budget" ||
                             arg == "--renderer" ||
                             tool_support::is_clock_option(arg);
    if (takes_value) {
      if (i + 1 == args.size()) return std::unexpected(fmt::format("{} needs a value", arg));
      // The next argument is taken as the value whatever it looks like, and the index moves past
      // it so that it is not read again as an option or a movie. "--frames --help" therefore fails
      // as a bad frame count and shows no help through the option.
      const std::string_view value = args[++i];
      if (arg == "--frames") {
        // Zero is accepted here, unlike for the memory budget, and makes a run without a single
        // tick.
        options.frames = parse_number<std::uint32_t>(value);
        if (!options.frames) return std::unexpected(fmt::format("--frames: not a frame count: {}", value));
      } else if (arg == "--memory-budget") {
        options.memory_budget_mib = parse_number<std::uint32_t>(value);
        // The upper bound, 1 << 20 MiB, is 1048576 as the message says. It also keeps the later
        // conversion to bytes at 2 to the 40th at most, which a 64-bit size holds.
        if (!options.memory_budget_mib || *options.memory_budget_mib == 0 || *options.memory_budget_mib > 1u << 20)
          return std::unexpected(fmt::format("--memory-budget: not a number of MiB from 1 to 1048576: {}", value));
      } else if (arg == "--renderer") {
        if (value == "null") {
          options.renderer = Renderer::Null;
        } else if (value == "test") {
          options.renderer = Renderer::Test;
        } else if (value == "gpu") {
          options.renderer = Renderer::Gpu;
        } else {
          return std::unexpected(fmt::format("--renderer: not null, test or gpu: {}", value));
        }
      } else if (arg == "--script-limit") {
        const auto limit_s = parse_number<double>(value);
        // The range test is written as a negation so that NaN, which fails every comparison, is
        // refused too. Both 0 and 3600 are accepted. The bound also keeps the later conversion to
        // nanoseconds far from overflowing.
        if (!limit_s || !(*limit_s >= 0 && *limit_s <= 3600))
          return std::unexpected(fmt::format("--script-limit: not a number of seconds up to 3600: {}", value));
        options.script_limit_s = *limit_s;
      } else if (const auto wrong = tool_support::read_clock_option(arg, value, options.clock)) {
        // The clock reader returns a message only when the value is wrong; without one the option
        // has been stored in options.clock.
        return std::unexpected(*wrong);
      }
      continue;
    }
    // This test comes after all known options, so whatever still begins with a dash is unknown. A
    // movie file whose name begins with a dash has to be given with a folder, as in ./-name.swf.
    if (arg.starts_with("-")) return std::unexpected(fmt::format("unknown option: {}", arg));
    if (!options.movie.empty()) return std::unexpected(std::string("only one movie can be run"));
    options.movie = std::string(arg);
  }
  if (options.movie.empty()) return std::unexpected(std::string("no movie given"));
  return options;
}

}  // namespace swfrun
