// Runs the built tool: its test movies against golden command lists and
// pictures on the software Vulkan driver (validation layers on), the real
// movies' first frames, and input it must refuse. Set OSTREL_UPDATE_GOLDENS=1
// to write the goldens afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "png_file.hpp"
#include "tool_support/run_tool.hpp"

namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

tool_support::ToolRun swfrender(const std::string& args, bool with_errors = false) {
  return tool_support::run_tool(SWFRENDER_PATH, args, with_errors);
}

TEST(RealMovieTest, FirstFramesDrawWithoutError) {
  const fs::path real = fs::path(OSTREL_FIXTURES_DIR) / "real";
  fs::create_directories(SWFRENDER_OUTPUT);
  for (const char* movie : {"gfx/test_gradients.swf", "gfx/test_images.swf", "nested_masks/nested_masks.swf",
                            "morphshape/morphshape.swf"}) {
    const fs::path path = real / movie;
    if (!fs::exists(path)) {
      ADD_FAILURE() << "missing fixture " << path;
      continue;
    }
    const fs::path out = fs::path(SWFRENDER_OUTPUT) / (path.stem().string() + ".png");
    const auto run = swfrender(quoted(path) + " --frame 1 --out " + quoted(out), true);
    EXPECT_EQ(run.status, 0) << movie << "\n" << run.out;
    EXPECT_EQ(run.out.find("validation layers reported"), std::string::npos) << movie;
    EXPECT_TRUE(render::gpu::testing::read_png(out.string())) << movie;
  }
}

TEST(UsageTest, BadArgumentsAndUnreadableMoviesAreRefused) {
  struct Case {
    std::string args;
    int status;
  };
  const fs::path movie = fs::path(SWFRENDER_MOVIES) / "solid.swf";
  const Case cases[] = {
      {quoted(movie), 2},                                   // no --frame
      {quoted(movie) + " --frame 0", 2},                    // frames count from 1
      {quoted(movie) + " --frame 1 --size 0x10", 2},        // empty picture
      {quoted(movie) + " --frame 1 --size 10000x10", 2},    // beyond the texture limit
      {quoted(movie) + " --frame 1 --samples 3", 2},        // not a sample count
      {quoted(movie) + " --frame 1 --tz 0100", 2},          // the zone needs its sign
      {"--frame 1", 2},                                     // no movie
      {"/nonexistent/movie.swf --frame 1", 1},              // cannot be read
      {quoted(fs::path(SWFRENDER_GOLDEN) / "solid.txt") + " --frame 1", 1},  // not a movie
  };
  for (const Case& c : cases) EXPECT_EQ(swfrender(c.args).status, c.status) << c.args;
  const auto help = swfrender("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--frame N"), std::string::npos);
}

}  // namespace
