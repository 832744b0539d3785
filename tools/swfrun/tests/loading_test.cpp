// Movies that load other files from their own folder through the local
// navigator: what their scripts hear of each load, in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/paths.hpp"
#include "tool_support/run_tool.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

struct LoadRun {
  int status;
  std::vector<std::string> traces;
  std::string log;
};

LoadRun run_movie(const std::string& movie, int frames = 5) {
  const std::string path = (fs::path(OSTREL_SWFRUN_LOADING_DIR) / movie).string();
  const auto out = tool_support::run_tool(OSTREL_SWFRUN_PATH, "--frames " + std::to_string(frames) + " '" + path + "'");
  const auto all = tool_support::run_tool(OSTREL_SWFRUN_PATH, "--frames " + std::to_string(frames) + " '" + path + "'",
                                          true);
  return {out.status, lines_of(out.out), all.out};
}

using Traces = std::vector<std::string>;

// The load runs between frames 1 and 2: start, one progress per preload
// step (the small child is read in one, all of its bytes), completion with
// the status of a file (0), and init once the child's first frame has run
// in the clip (the new clip runs before the root's frame script).
TEST(SwfrunLoading, AMovieClipLoaderHearsEachEventInOrder) {
  const LoadRun run = run_movie("clip_loader_events.swf");
  EXPECT_EQ(run.status, 0);
  const std::string size = std::to_string(fs::file_size(fs::path(OSTREL_SWFRUN_LOADING_DIR) / "child.swf"));
  EXPECT_EQ(run.traces, (Traces{"true", "loadClip asked", "onLoadStart _level0.holder",
                                "onLoadProgress _level0.holder " + size + "/" + size,
                                "onLoadComplete _level0.holder 0", "child runs in _level0.holder, rootVar undefined",
                                "frame 2", "onLoadInit _level0.holder set by child", "frame 3"}))
      << run.log;
}

TEST(SwfrunLoading, AMissingFileEndsInLoadError) {
  const LoadRun run = run_movie("clip_loader_error.swf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, (Traces{"true", "loadClip asked", "onLoadStart _level0.holder",
                                "onLoadError _level0.holder LoadNeverCompleted", "frame 2", "frame 3"}))
      << run.log;
  EXPECT_NE(run.log.find("Error during movie loading of "), std::string::npos) << run.log;
}

TEST(SwfrunLoading, AnImageIsTheClipsOnlyFrame) {
  const LoadRun run = run_movie("image_into_clip.swf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, (Traces{"holder size 2 x 3 frame 1"})) << run.log;
}

TEST(SwfrunLoading, ALevelLoadLeavesLevelZeroAlone) {
  const LoadRun run = run_movie("level_load.swf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, (Traces{"child runs in _level1, rootVar undefined", "level1 set by child, root kept"}))
      << run.log;
}

// The new root keeps the variables of the one it replaces.
TEST(SwfrunLoading, ARootLoadKeepsTheRootsVariables) {
  const LoadRun run = run_movie("root_load.swf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, (Traces{"root asked", "child runs in _level0, rootVar kept"})) << run.log;
}

}  // namespace
