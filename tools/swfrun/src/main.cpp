// swfrun: runs a movie headless and prints its traces on standard output
// (see usage() for what runs and how time moves).
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/allocator.hpp"
#include "base/file.hpp"
#include "base/log.hpp"
#include "options.hpp"
#include "player_run.hpp"
#include "swf/container.hpp"

namespace {

using namespace kestrune;

// Gives 1 when the file cannot be read or decoded, with the reason on standard error; otherwise
// the status is the one run_in_player returns. The read is bounded, so an oversized file ends in
// the first error branch.
int run(const swfrun::Options& options) {
  auto bytes = base::read_file_bounded(options.movie, swf::read::MAX_DECOMPRESSED_LEN);
  if (!bytes) {
    fmt::print(stderr, "swfrun: {}\n", bytes.error().message);
    return 1;
  }
  std::error_code ec;
  // The overload taking an error code does not throw; on failure the path is empty and the URL is
  // just the scheme.
  const std::string url = "file://" + std::filesystem::absolute(options.movie, ec).string();
  auto decoded = SwfMovie::from_data(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
                                     url);
  if (!decoded) {
    fmt::print(stderr, "swfrun: {}: not a movie that can be read: {}\n", options.movie, decoded.error().message());
    return 1;
  }
  const auto movie = std::make_shared<const SwfMovie>(std::move(*decoded));
  return swfrun::run_in_player(options, movie);
}

}  // namespace

int main(int argc, char** argv) {
  base::retain_freed_memory();
  base::log::init_from_env();
  // The views point into argv, which lives as long as main; the program name is left out.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  auto options = swfrun::parse_options(args);
  if (!options) {
    fmt::print(stderr, "swfrun: {}\n{}", options.error(), swfrun::usage());
    return 2;
  }
  // Asked-for help goes to standard output with status 0, while the same text after a bad option
  // goes to standard error with status 2.
  if (options->help) {
    fmt::print("{}", swfrun::usage());
    return 0;
  }
  return run(*options);
}
