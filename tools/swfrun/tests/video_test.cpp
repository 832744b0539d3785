// AS3 Video and NetStream movies against their expected traces, and what
// their stubs leave in the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tool_support/run_tool.hpp"

namespace swfrun_video_test {
namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

tool_support::ToolRun run_movie(const std::string& movie, bool with_errors = false) {
  return tool_support::run_tool(OSTREL_SWFRUN_PATH,
                                "--frames 2 '" + (fs::path(OSTREL_SWFRUN_AS3_MOVIES) / (movie + ".swf")).string() + "'",
                                with_errors);
}

// The default size, the size limits of SWF 9, 10 and 13, the slots and a
// placed video.
TEST(SwfrunVideo, VideoSizesFollowTheRootMoviesVersion) {
  for (const std::string version : {"9", "10", "13"}) {
    const auto run = run_movie("videos" + version);
    EXPECT_EQ(run.status, 0) << version;
    EXPECT_EQ(run.out, text_of(fs::path(OSTREL_SWFRUN_AS3_DIR) / ("videos" + version + ".txt"))) << version;
  }
}

TEST(SwfrunVideo, AttachingNoStreamAndTheVideoMembersAreReportedStubs) {
  setenv("MORVATH_LOG", "warn", 1);
  const auto run = run_movie("videos10", true);
  unsetenv("MORVATH_LOG");
  for (const char* stub : {"Encountered stub: AVM2 flash.media.Video.attachNetStream() with null argument",
                           "Encountered stub: AVM2 flash.media.Video.clear()",
                           "Encountered stub: AVM2 flash.media.Video.videoWidth getter",
                           "Encountered stub: AVM2 flash.media.Video.videoHeight getter"})
    EXPECT_NE(run.out.find(stub), std::string::npos) << stub << "\n" << run.out;
}

// Seeks, play, pause, resume, toggling, appended bytes and the client.
TEST(SwfrunVideo, NetStreamNativesMatchTheirExpectedText) {
  const auto run = run_movie("NetStreams");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, text_of(fs::path(OSTREL_SWFRUN_AS3_DIR) / "NetStreams.txt"));
}

}  // namespace
}  // namespace swfrun_video_test
