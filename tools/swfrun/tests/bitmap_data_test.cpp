// AS3 BitmapData movies run on the test renderer, whose textures keep their
// pixels, against their expected traces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tool_support/run_tool.hpp"

namespace swfrun_bitmap_data_test {
namespace {

namespace fs = std::filesystem;

std::string quoted_path(const fs::path& p) { return "'" + p.string() + "'"; }

std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

tool_support::ToolRun run_movie(const std::string& movie, bool with_errors = false, const std::string& options = "") {
  return tool_support::run_tool(
      OSTREL_SWFRUN_PATH,
      "--renderer test --frames 1 " + options + quoted_path(fs::path(OSTREL_SWFRUN_AS3_MOVIES) / (movie + ".swf")),
      with_errors);
}

// Construction, pixels, bytes, vectors, every operation's checks, drawing
// and filters, and classes bound to an image and to a shape.
TEST(SwfrunBitmapData, ScriptBitmapDataMatchesItsExpectedText) {
  const auto run = run_movie("bitmap_datas");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, text_of(fs::path(OSTREL_SWFRUN_AS3_DIR) / "bitmap_datas.txt"));
}

// What the log says of a class bound to bytes that are no image, and of a
// blend mode named in the wrong case.
TEST(SwfrunBitmapData, TheLogNamesTheNonBitmapSymbolAndTheUnknownBlendMode) {
  setenv("MORVATH_LOG", "warn", 1);
  const auto run = run_movie("bitmap_datas", true);
  unsetenv("MORVATH_LOG");
  EXPECT_NE(run.out.find("BitmapData subclass BinaryBoundData is associated with a non-bitmap symbol"),
            std::string::npos);
  EXPECT_NE(run.out.find("Unknown blend mode Normal"), std::string::npos);
}

// The largest sizes grow at SWF 10 and again at 13.
TEST(SwfrunBitmapData, SizeLimitsFollowTheRootMoviesVersion) {
  for (const std::string version : {"9", "10", "13"}) {
    const auto run = run_movie("bitmap_data_limits" + version);
    EXPECT_EQ(run.status, 0) << version;
    EXPECT_EQ(run.out, text_of(fs::path(OSTREL_SWFRUN_AS3_DIR) / ("bitmap_data_limits" + version + ".txt"))) << version;
  }
}

// A size inside the limits that the memory budget refuses is the same
// script error, and the movie goes on.
TEST(SwfrunBitmapData, ASizeTheBudgetRefusesIsAnInvalidBitmapData) {
  const auto run = run_movie("bitmap_data_limits13", false, "--memory-budget 48 ");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("2880 x 2880 made"), std::string::npos);
  EXPECT_NE(run.out.find("8191 x 2048 refused 2015\n"), std::string::npos);
  EXPECT_NE(run.out.find("8192 x 1 made"), std::string::npos) << "later sizes are still made";
}

// On the GPU: script bitmaps as fills of shapes and strokes (through the
// drawing API and through drawGraphicsData), a bitmap changed after a fill
// used it, and a displacement filter's map through applyFilter and on a
// drawn shape, each read back from the bitmap it was drawn into.
TEST(SwfrunBitmapData, ScriptBitmapsFillAndDisplaceOnTheGpu) {
  const auto run = run_movie("BitmapFillsAndMaps", false, "--renderer gpu ");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, text_of(fs::path(OSTREL_SWFRUN_AS3_DIR) / "BitmapFillsAndMaps.txt"));
}

}  // namespace
}  // namespace swfrun_bitmap_data_test
