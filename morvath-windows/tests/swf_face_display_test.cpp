// The SWF face played full screen on a private X server: the built-in clock
// movie with its start-up lines and a screenshot against a golden picture, real
// movies given on the command line, a movie whose frame rate is 0, and the
// message card when no Vulkan driver can be found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "support/display_harness.hpp"
#include "support/golden_picture.hpp"
#include "support/swf_face.hpp"

namespace morvath::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;

class SwfFaceDisplayTest : public XvfbTest<kScreenWidth, kScreenHeight> {
protected:
  std::optional<ChildProcess> run(const std::string& program, const std::vector<std::string>& arguments,
                                  std::map<std::string, std::string> extra = {}) {
    std::map<std::string, std::string> environment = {
        {"DISPLAY", x().display_name()},
        {"MORVATH_LOG", "info"},
        {"MORVATH_LOG_STYLE", "never"},
        {"XDG_CONFIG_HOME", config_home_.string()},
        {"TZ", "UTC"},
        // The software Vulkan driver is unloaded at exit and leaves allocations
        // no module can be named for; the unit tests, which keep it loaded,
        // check the leaks of our own code.
        {"ASAN_OPTIONS", "detect_leaks=0"}};
    for (auto& [name, value] : extra) environment[name] = value;
    return ChildProcess::start(program, arguments, environment);
  }
  // Generous bounds: on a loaded machine the software driver shares the cores
  // with other builds; the tests wait on the condition, and the bound only ends
  // a run that is stuck.
  static bool wait_for_output(ChildProcess& process, const std::string& text) {
    return wait_until([&] { return process.output().find(text) != std::string::npos; }, 120s);
  }
  std::optional<WindowInfo> wait_for_window() {
    std::optional<WindowInfo> window;
    wait_until([&] { return (window = find_window(x().display(), "Morvath")).has_value(); }, 60s);
    return window;
  }
  // The window once it shows the clock face: the movie fills the screen's
  // height, the dial's white around the centre (at least two of four points,
  // wherever the hands stand), the movie's slate background beside the case.
  std::optional<Image> wait_for_face(const WindowInfo& window) {
    std::optional<Image> shot;
    const auto white = [](std::array<std::uint8_t, 3> p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    const bool shown = wait_until(
        [&] {
          shot = capture_window(x().display(), window.id);
          if (!shot) return false;
          int dial = 0;
          for (int dx : {-28, 28}) {
            for (int dy : {-28, 28}) dial += white(shot->at(kScreenWidth / 2 + dx, kScreenHeight / 2 + dy)) ? 1 : 0;
          }
          const auto side = shot->at(8, kScreenHeight / 2);
          return dial >= 2 && side[0] < 0x40 && side[2] < 0x50;
        },
        30s);
    return shown ? shot : std::nullopt;
  }
  void end_with_key(ChildProcess& process) {
    ASSERT_TRUE(x().xdotool({"key", "a"}));
    auto status = process.wait(60s);
    ASSERT_TRUE(status.has_value()) << process.output();
    EXPECT_EQ(*status, 0) << process.output();
    EXPECT_NE(process.output().find("Exiting: key pressed"), std::string::npos) << process.output();
  }
  // The output's records of error level.
  static std::vector<std::string> error_lines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
      if (line.find("Z error ") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(SwfFaceDisplayTest, TheScreensaverShowsTheBuiltInFaceAndEndsOnAKey) {
  auto process = run(OSTREL_EXECUTABLE, {"/s"});
  ASSERT_TRUE(process.has_value());
  ASSERT_TRUE(wait_for_output(*process, "First frame rendered")) << process->output();
  const std::string out = process->output();
  std::size_t at = 0;
  for (const std::string line : {"SWF loaded: 550x400 at 50 fps, version 7", "Startup: swf parse took ",
                                 "Startup: gpu init took ", "Startup: player build took ", "Startup: total "}) {
    const std::size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << out;
    at = found;
  }
  auto window = wait_for_window();
  ASSERT_TRUE(window.has_value()) << out;
  EXPECT_EQ(window->width, static_cast<unsigned>(kScreenWidth));
  EXPECT_EQ(window->height, static_cast<unsigned>(kScreenHeight));
  EXPECT_TRUE(wait_for_face(*window).has_value());
  EXPECT_TRUE(error_lines(process->output()).empty()) << process->output();
  end_with_key(*process);
}

TEST_F(SwfFaceDisplayTest, TheBuiltInFaceAtAFixedTimeMatchesItsGolden) {
  // 10:08:37 in UTC: the movie's player reads that time all the run, so the
  // picture is the same on every run whatever the script makes of it. The frame
  // is drawn by the software driver with 4 samples per pixel (the stage quality
  // High); each of the 320 x 240 pixels must be within 10 of the golden on every
  // channel.
  auto process = run(OSTREL_FIXED_CLOCK_HOST, {"built-in", std::to_string(10 * 3600 + 8 * 60 + 37)});
  ASSERT_TRUE(process.has_value());
  ASSERT_TRUE(wait_for_output(*process, "First frame rendered")) << process->output();
  auto window = wait_for_window();
  ASSERT_TRUE(window.has_value()) << process->output();
  // The first frame reaches the screen as soon as the machine gets to it: the
  // screen is read until it shows the face.
  auto shot = wait_for_face(*window);
  ASSERT_TRUE(shot.has_value()) << process->output();
  const auto matched = matches_golden(*shot, OSTREL_TEST_DATA_DIR "/data/swf_face_10_08_37.png", 10);
  EXPECT_TRUE(matched);
  end_with_key(*process);
}

TEST_F(SwfFaceDisplayTest, RealMoviesPlayWithoutErrors) {
  for (const std::string movie : {"gfx/test_gradients.swf", "timeline/timeline.swf",
                                  "morphshape_timeline/morphshape_timeline.swf"}) {
    SCOPED_TRACE(movie);
    const std::string path = OSTREL_FIXTURES_DIR "/real/" + movie;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    auto process = run(OSTREL_EXECUTABLE, {path});
    ASSERT_TRUE(process.has_value());
    ASSERT_TRUE(wait_for_output(*process, "First frame rendered")) << process->output();
    ASSERT_TRUE(wait_for_window().has_value()) << process->output();
    // A second of frames (the slowest of them runs at one frame a second).
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(process->running()) << process->output();
    EXPECT_NE(process->output().find("Loading SWF file: " + path), std::string::npos) << process->output();
    EXPECT_TRUE(error_lines(process->output()).empty()) << process->output();
    end_with_key(*process);
  }
}

TEST_F(SwfFaceDisplayTest, AMovieWithAFrameRateOfZeroWaitsBetweenFrames) {
  // The engine plays a rate of 0 at its fallback of 12 frames a second: the
  // loop must sleep between them, never draw on every pass.
  const std::filesystem::path movie = config_home_ / "still.swf";
  {
    const auto bytes = write_movie({.frame_rate_raw = 0, .background = ::swf::Color{40, 60, 90, 255}});
    std::ofstream(movie, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  }
  auto process = run(OSTREL_EXECUTABLE, {movie.string()}, {{"MORVATH_LOG", "info,morvath_core::view=debug"}});
  ASSERT_TRUE(process.has_value());
  ASSERT_TRUE(wait_for_output(*process, "First frame rendered")) << process->output();
  std::this_thread::sleep_for(2s);
  const auto count_frames = [&] {
    const std::string out = process->output();
    std::size_t frames = 0;
    for (std::size_t at = out.find("] Time: "); at != std::string::npos; at = out.find("] Time: ", at + 1)) ++frames;
    return frames;
  };
  const std::string stat = "/proc/" + std::to_string(process->pid()) + "/stat";
  const std::size_t frames_before = count_frames();
  const auto cpu_before = cpu_milliseconds(stat);
  const auto from = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(10s);
  const auto cpu_after = cpu_milliseconds(stat);
  const double wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
  const std::size_t frames = count_frames() - frames_before;
  ASSERT_TRUE(cpu_before && cpu_after);
  const double share = (*cpu_after - *cpu_before) * 100.0 / wall_ms;
  RecordProperty("cpu_percent_of_a_core", std::to_string(share));
  RecordProperty("frames_in_10s", std::to_string(frames));
  std::printf("frame rate 0: %zu frames and %.1f %% of a core in %.1f s\n", frames, share, wall_ms / 1000);
  // 12 movie frames and one clock update a second, with room for a late wake.
  EXPECT_LE(frames, 150u);
  // A loop that draws on every pass takes a whole core; the software driver's
  // twelve frames a second take a few per cent.
  EXPECT_LT(share, 50.0);
  end_with_key(*process);
}

TEST_F(SwfFaceDisplayTest, WithoutAVulkanDriverTheBuiltInFaceGivesWayToTheCard) {
  auto process = run(OSTREL_EXECUTABLE, {"/s"}, {{"VK_ICD_FILENAMES", (config_home_ / "no-such-driver.json").string()}});
  ASSERT_TRUE(process.has_value());
  ASSERT_TRUE(wait_for_output(*process, "First frame rendered")) << process->output();
  const std::string out = process->output();
  const auto retry = out.find("No adapter on the primary backends (Failed to find adapter: ");
  const auto card = out.find("No GPU, showing a message instead of the clock: Failed to find adapter: ");
  ASSERT_NE(retry, std::string::npos) << out;
  ASSERT_NE(card, std::string::npos) << out;
  EXPECT_LT(retry, card);
  EXPECT_EQ(out.find("SWF loaded: 550x400 at 50 fps, version 7"), out.rfind("SWF loaded")) << out;
  ASSERT_TRUE(wait_for_window().has_value()) << out;
  end_with_key(*process);
}

}  // namespace
}  // namespace morvath::testing
