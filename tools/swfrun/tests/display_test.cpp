// Movies of display-object scripting: each traces what the properties of its
// clips and buttons read back, compared with tests/display/<movie>.txt, and
// logs what it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "base/testing/paths.hpp"
#include "tool_support/run_tool.hpp"

namespace display_test {

namespace fs = std::filesystem;

// Checks what swfrun prints for small display movies against stored text. Each test passes a movie
// to run_movie, which runs the tool and splits its output with lines_of; expected() splits the
// stored file the same way, so the two vectors compare line by line. Some tests also search the
// log with count_of, to check how often a message was given.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string read_file(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, so expected() then has no lines and any
  // traced line shows up as a mismatch.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct DisplayRun {
  int status;
  std::vector<std::string> traces;
  std::string log;
};

// Warnings included: stubs are reported at that level.
DisplayRun run_movie(const std::string& movie, int frames = 2) {
  ::setenv("MORVATH_LOG", "warn", 1);
  const std::string path = (fs::path(OSTREL_SWFRUN_DISPLAY_DIR) / movie).string();
  const std::string args = "--frames " + std::to_string(frames) + " '" + path + "'";
  const auto out = tool_support::run_tool(OSTREL_SWFRUN_PATH, args);
  // The movie runs twice with the same arguments: status and traces come from the first run, the
  // log from this one alone, so a message given once per run is counted once.
  const auto all = tool_support::run_tool(OSTREL_SWFRUN_PATH, args, true);
  ::unsetenv("MORVATH_LOG");
  return {out.status, lines_of(out.out), all.out};
}

std::vector<std::string> expected(const std::string& name) {
  return lines_of(read_file(fs::path(OSTREL_SWFRUN_DISPLAY_SOURCES) / (name + ".txt")));
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // Stepping by one character also counts overlapping matches: "aa" is found twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(SwfrunDisplay, MovieClipPropertiesReadBackWhatTheyKeep) {
  const DisplayRun run = run_movie("clip_properties.swf");
  EXPECT_EQ(run.status, 0);
  // Whole vectors are compared, so a missing, extra or reordered trace fails too.
  EXPECT_EQ(run.traces, expected("clip_properties")) << run.log;
  // The refused names and codes are logged with their values; the mode stays.
  for (const char* refused : {"String(\"Multiply\")", "Number(15)", "String(\"shader\")"})
    EXPECT_EQ(count_of(run.log, std::string("Unknown blend mode ") + refused), 1u) << refused << "\n" << run.log;
  // The loop found each of the three refused values once, so a total of three rules out a warning
  // about any other mode.
  EXPECT_EQ(count_of(run.log, "Unknown blend mode"), 3u) << run.log;
  // Reported once however often it is used.
  EXPECT_EQ(count_of(run.log, "Encountered stub: AVM1 MovieClip.scale9Grid"), 1u) << run.log;
}

TEST(SwfrunDisplay, ButtonPropertiesActOnTheButtonsOwnData) {
  const DisplayRun run = run_movie("button_properties.swf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, expected("button_properties")) << run.log;
  EXPECT_EQ(count_of(run.log, "Unknown blend mode Number(16)"), 1u) << run.log;
  EXPECT_EQ(count_of(run.log, "Encountered stub: AVM1 Button.scale9Grid"), 1u) << run.log;
}

TEST(SwfrunDisplay, ButtonMembersFollowTheMoviesVersion) {
  for (const char* version : {"8", "7", "5"}) {
    // The version picks both files: "8" runs button_members8.swf against button_members8.txt.
    const std::string name = std::string("button_members") + version;
    const DisplayRun run = run_movie(name + ".swf");
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_EQ(run.traces, expected(name)) << name << "\n" << run.log;
  }
}

TEST(SwfrunDisplay, DisplacementMapFilterKeepsItsSettersRules) {
  const DisplayRun run = run_movie("displacement_map.swf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, expected("displacement_map")) << run.log;
}

TEST(SwfrunDisplay, AttachBitmapPlacesABitmapOfTheStore) {
  const DisplayRun run = run_movie("attach_bitmap.swf");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, expected("attach_bitmap")) << run.log;
}

TEST(SwfrunDisplay, TheRealMoviesPlacedGlowReadsBackThroughFilters) {
  // Three frames here, where the other tests keep the default of two.
  const DisplayRun run = run_movie("real_glow.swf", 3);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.traces, expected("real_glow")) << run.log;
}

}  // namespace display_test
