// The SWF face played on a private X server: the built-in clock movie with its
// start-up lines, at a fixed instant against a golden picture, with the
// second hand or the glass switched off, a fixed second later, ten seconds
// of frames drawn in part against the same seconds drawn whole, a window
// made smaller and given its size back, and in a
// preview inside a foreign window; real movies given on the command line; a
// movie whose frame rate is 0 and one whose script never ends; and the message
// card when no Vulkan driver can be found. The screensaver runs where the
// dialog toolkit or the SVG library cannot be loaded.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "support/display_harness.hpp"
#include "support/golden_picture.hpp"
#include "support/swf_face.hpp"

#include <X11/Xlib.h>
#include "base/testing/paths.hpp"

namespace morvath::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;

// 2024-03-15 10:08:42.600 UTC in a zone of +01:00: 11:08:42.600 local, when
// the second hand stands at 255.6 degrees from 12 o'clock.
constexpr std::string_view kFixedInstantMs = "1710497322600";
constexpr std::string_view kFixedZoneMinutes = "60";
constexpr double kSecondHandDegrees = 255.6;

// Where the pixels that differ between two pictures of the face lie: their
// angles, clockwise from 12 o'clock around the dial's centre (the stage's
// centre is the screen's), split by which picture is the darker there. Only
// a ring of the dial, clear of the hub and the case, is looked at.
struct Difference {
  std::vector<double> darker_in_first;   // degrees
  std::vector<double> darker_in_second;  // degrees
  std::size_t size() const { return darker_in_first.size() + darker_in_second.size(); }
};
Difference difference(const Image& first, const Image& second, double cx, double cy, double r_min, double r_max) {
  Difference out;
  for (unsigned y = 0; y < first.height; ++y) {
    for (unsigned x = 0; x < first.width; ++x) {
      const double dx = x + 0.5 - cx;
      const double dy = y + 0.5 - cy;
      const double r = std::hypot(dx, dy);
      if (r < r_min || r > r_max) continue;
      const auto a = first.at(x, y);
      const auto b = second.at(x, y);
      int largest = 0;
      for (int i = 0; i < 3; ++i) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
      if (largest < 64) continue;
      double angle = std::atan2(dx, -dy) * 180.0 / M_PI;
      if (angle < 0) angle += 360.0;
      (a[0] + a[1] + a[2] < b[0] + b[1] + b[2] ? out.darker_in_first : out.darker_in_second).push_back(angle);
    }
  }
  return out;
}
double mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? NAN : sum / static_cast<double>(values.size());
}
// The largest distance of the angles from `centre`, in degrees.
double farthest_from(const std::vector<double>& angles, double centre) {
  double farthest = 0;
  for (double a : angles) farthest = std::max(farthest, std::fabs(std::remainder(a - centre, 360.0)));
  return farthest;
}
// The same from a line through the centre at `direction` (a hand with its tail).
double farthest_from_line(const std::vector<double>& angles, double direction) {
  double farthest = 0;
  for (double a : angles) {
    farthest = std::max(farthest, std::min(std::fabs(std::remainder(a - direction, 360.0)),
                                           std::fabs(std::remainder(a - direction - 180.0, 360.0))));
  }
  return farthest;
}

class SwfFaceDisplayTest : public XvfbTest<kScreenWidth, kScreenHeight> {
protected:
  std::optional<ChildProcess> run(const std::string& program, const std::vector<std::string>& arguments,
                                  std::map<std::string, std::string> extra = {}) {
    auto environment =
        child_environment({{"XDG_CACHE_HOME", (config_home_ / "cache").string()}, {"TZ", "UTC"}, kNoLeakCheck});
    for (auto& [name, value] : extra) environment[name] = value;
    return ChildProcess::start(program, arguments, environment);
  }
  // The shell playing the built-in movie at the fixed instant (or another).
  std::optional<ChildProcess> run_shell(const std::vector<std::string>& arguments,
                                        std::string instant_ms = std::string(kFixedInstantMs)) {
    std::vector<std::string> all{"--shell", std::move(instant_ms), std::string(kFixedZoneMinutes)};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return run(OSTREL_FIXED_CLOCK_HOST, all);
  }
  // The first picture of the built-in face at the fixed instant, full screen.
  std::optional<Image> fixed_face(ChildProcess& process) {
    if (!wait_for_output(process, "First frame rendered")) return std::nullopt;
    auto window = wait_for_window();
    if (!window) return std::nullopt;
    // The first frame can be drawn before the window has its full-screen
    // size; at the fixed instant every later picture is the same, so the face
    // is taken once two pictures a fifth of a second apart agree.
    std::optional<Image> shot = wait_for_face(*window);
    for (int i = 0; shot && i < 50; ++i) {
      std::this_thread::sleep_for(200ms);
      auto again = capture_window(x().display(), window->id);
      if (!again) return std::nullopt;
      const bool same = again->width == shot->width && again->height == shot->height && again->rgb == shot->rgb;
      shot = again;
      if (same) break;
    }
    return shot;
  }
  // Generous bounds: on a loaded machine the software driver shares the cores
  // with other builds; the tests wait on the condition, and the bound only ends
  // a run that is stuck.
  static bool wait_for_output(ChildProcess& process, const std::string& text) {
    const auto printed = [&] { return process.output().find(text) != std::string::npos; };
    // A run that has ended prints nothing more.
    wait_until([&] { return printed() || !process.running(); }, 120s);
    return printed();
  }
  // Whether a run still goes, or how it ended, for a failure's message.
  static std::string run_state(ChildProcess& process) {
    const auto status = process.wait(0ms);
    return status ? "ended with status " + std::to_string(*status) : "still running";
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
  // The window's picture once it has this size and two pictures a fifth of a
  // second apart agree.
  std::optional<Image> settled_picture(unsigned long window, unsigned width, unsigned height) {
    std::optional<Image> shot;
    const bool settled = wait_until(
        [&] {
          auto first = capture_window(x().display(), window);
          if (!first || first->width != width || first->height != height) return false;
          std::this_thread::sleep_for(200ms);
          shot = capture_window(x().display(), window);
          return shot && shot->width == width && shot->height == height && shot->rgb == first->rgb;
        },
        60s);
    return settled ? shot : std::nullopt;
  }
  static std::size_t occurrences(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // The frames the view has drawn so far (with morvath_core::view=debug in
  // the log filter).
  static std::size_t frames_drawn(const ChildProcess& process) { return occurrences(process.output(), "] Time: "); }
  // Waits until the view has drawn `count` more frames than `from`.
  static bool wait_for_frames(const ChildProcess& process, std::size_t from, std::size_t count) {
    return wait_until([&] { return frames_drawn(process) >= from + count; }, 120s);
  }
  // Also checks that the run said why it ended.
  void end_with_key(ChildProcess& process) {
    ASSERT_TRUE(x().xdotool({"key", "a"}));
    auto status = process.wait(60s);
    ASSERT_TRUE(status.has_value()) << process.output();
    EXPECT_EQ(*status, 0) << process.output();
    EXPECT_NE(process.output().find("Exiting: key pressed"), std::string::npos) << process.output();
  }
  // A screensaver run that draws the face and ends on a key.
  void screensaver_shows_the_face(std::optional<ChildProcess> process) {
    ASSERT_TRUE(process.has_value());
    ASSERT_TRUE(wait_for_output(*process, "First frame rendered")) << process->output();
    auto window = wait_for_window();
    ASSERT_TRUE(window.has_value()) << process->output();
    EXPECT_TRUE(wait_for_face(*window).has_value());
    end_with_key(*process);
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

TEST_F(SwfFaceDisplayTest, ASecondStartReadsTheShadersTheFirstStartCompiled) {
  // The first start compiles the renderer's shaders and keeps them in the
  // user's cache folder; the second finds every one there.
  const std::filesystem::path shaders = config_home_ / "cache" / "ostrel" / "shaders";
  const auto start_and_end = [&](std::map<std::string, std::string> extra) -> std::string {
    auto process = run(OSTREL_EXECUTABLE, {"/s"}, std::move(extra));
    if (!process) return {};
    EXPECT_TRUE(wait_for_output(*process, "First frame rendered")) << process->output();
    end_with_key(*process);
    return process->output();
  };
  const auto compiled = [&] {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shaders)) count += entry.path().extension() == ".spv";
    return count;
  };
  start_and_end({});
  const std::size_t kept = compiled();
  EXPECT_GE(kept, 2u);
  bool pipelines = false;
  for (const auto& entry : std::filesystem::directory_iterator(shaders.parent_path())) {
    pipelines = pipelines || entry.path().filename().string().starts_with("pipelines-");
  }
  EXPECT_TRUE(pipelines);

  const std::string second = start_and_end({{"MORVATH_LOG", "info,gpu::cache=debug"}});
  std::size_t read = 0;
  for (std::size_t at = second.find("' read from "); at != std::string::npos;
       at = second.find("' read from ", at + 1)) {
    ++read;
  }
  EXPECT_GE(read, kept) << second;
  EXPECT_EQ(compiled(), kept);
}

TEST_F(SwfFaceDisplayTest, TheBuiltInFaceAtAFixedInstantMatchesItsGolden) {
  // The movie's player reads the fixed instant all the run, so the picture is
  // the same on every run. The frame is drawn by the software driver with 4
  // samples per pixel (the stage quality High); each of the 320 x 240 pixels
  // must be within 10 of the golden on every channel.
  auto process = run_shell({"/s"});
  ASSERT_TRUE(process.has_value());
  auto shot = fixed_face(*process);
  ASSERT_TRUE(shot.has_value()) << process->output();
  EXPECT_TRUE(matches_golden(*shot, std::string(OSTREL_TEST_DATA_DIR) + "/data/swf_face_2024_03_15_11_08_42.png", 10));
  EXPECT_TRUE(error_lines(process->output()).empty()) << process->output();
  end_with_key(*process);
}

TEST_F(SwfFaceDisplayTest, WithoutSharedImagesTheSwapChainShowsTheSamePicture) {
  // On the software driver the frames skip the driver's present and go into
  // the window's shared image; on a server without that extension they go
  // through the swap chain as on a GPU. Both show the same pixels.
  constexpr std::string_view kShared = "Frames are shown through the window's shared image";
  auto shared = run_shell({"/s"});
  ASSERT_TRUE(shared.has_value());
  auto through_shared = fixed_face(*shared);
  ASSERT_TRUE(through_shared.has_value()) << shared->output();
  EXPECT_NE(shared->output().find(kShared), std::string::npos) << shared->output();
  end_with_key(*shared);

  auto plain = Xvfb::start(kScreenWidth, kScreenHeight, {"-extension", "MIT-SHM"});
  ASSERT_TRUE(plain.has_value()) << "Xvfb without MIT-SHM did not start";
  use_server(&*plain);
  auto swap_chain = run_shell({"/s"});
  ASSERT_TRUE(swap_chain.has_value());
  auto through_swap_chain = fixed_face(*swap_chain);
  ASSERT_TRUE(through_swap_chain.has_value()) << swap_chain->output();
  EXPECT_EQ(swap_chain->output().find(kShared), std::string::npos) << swap_chain->output();
  EXPECT_TRUE(error_lines(swap_chain->output()).empty()) << swap_chain->output();
  end_with_key(*swap_chain);
  use_server(nullptr);

  ASSERT_EQ(through_swap_chain->rgb.size(), through_shared->rgb.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < through_shared->rgb.size(); ++i)
    differing += through_shared->rgb[i] != through_swap_chain->rgb[i];
  EXPECT_EQ(differing, 0u) << "bytes that differ between the two ways of showing the frame";
}

TEST_F(SwfFaceDisplayTest, TheFirstPresentedFrameShowsTheClock) {
  // The host presents the face's first frame and no other, so the window keeps
  // it: the movie's first frame with its hands and date, not the bare background.
  auto process = run(OSTREL_FIXED_CLOCK_HOST,
                     {"--shell-first-frame", std::string(kFixedInstantMs), std::string(kFixedZoneMinutes), "/s"});
  ASSERT_TRUE(process.has_value());
  auto shot = fixed_face(*process);
  ASSERT_TRUE(shot.has_value()) << process->output();
  EXPECT_TRUE(matches_golden(*shot, std::string(OSTREL_TEST_DATA_DIR) + "/data/swf_face_2024_03_15_11_08_42.png", 10));
  end_with_key(*process);
}

TEST_F(SwfFaceDisplayTest, TheScreensaverRunsWhereTheDialogToolkitCannotBeLoaded) {
  // A copy of the program in a folder without the toolkit module: the
  // screensaver starts, draws and ends as usual; only the settings dialog
  // cannot open, and says why.
  const std::filesystem::path folder = config_home_ / "without-toolkit";
  std::filesystem::create_directories(folder);
  const std::filesystem::path program = folder / "ostrel";
  std::filesystem::copy_file(OSTREL_EXECUTABLE, program, std::filesystem::copy_options::overwrite_existing);
  ASSERT_FALSE(std::filesystem::exists(folder / "ostrel_dialog_toolkit.so"));
  screensaver_shows_the_face(run(program.string(), {"/s"}));

  auto dialog = run(program.string(), {"/c"});
  ASSERT_TRUE(dialog.has_value());
  auto status = dialog->wait(60s);
  ASSERT_TRUE(status.has_value()) << dialog->output();
  EXPECT_EQ(*status, 1);
  EXPECT_NE(dialog->output().find("Cannot load the dialog toolkit " + (folder / "ostrel_dialog_toolkit.so").string()),
            std::string::npos)
      << dialog->output();
}

TEST_F(SwfFaceDisplayTest, TheScreensaverRunsWhereTheSvgLibraryCannotBeLoaded) {
  // The library search path starts with a folder whose SVG library is not a
  // library: the built-in face never opens it and runs as usual; an SVG face
  // cannot be read and the run ends saying why.
  const std::filesystem::path folder = config_home_ / "without-svg";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "librsvg-2.so.2") << "not a library\n";
  const std::map<std::string, std::string> broken{{"LD_LIBRARY_PATH", folder.string()}};
  screensaver_shows_the_face(run(OSTREL_EXECUTABLE, {"/s"}, broken));

  auto svg = run(OSTREL_EXECUTABLE, {std::string(OSTREL_SOURCE_DIR) + "/faces/classic.svg"}, broken);
  ASSERT_TRUE(svg.has_value());
  auto status = svg->wait(60s);
  ASSERT_TRUE(status.has_value()) << svg->output();
  EXPECT_EQ(*status, 1);
  EXPECT_NE(svg->output().find("Cannot load the SVG library librsvg-2.so.2"), std::string::npos) << svg->output();
}

TEST_F(SwfFaceDisplayTest, TheSettingsHideTheSecondHandAndTheGlass) {
  const auto picture = [&](const std::vector<std::string>& arguments) -> std::optional<Image> {
    auto process = run_shell(arguments);
    if (!process) return std::nullopt;
    auto shot = fixed_face(*process);
    EXPECT_TRUE(shot.has_value()) << process->output();
    end_with_key(*process);
    return shot;
  };
  const auto with_all = picture({"/s"});
  const auto without_hand = picture({"/s", "--seconds", "false"});
  const auto without_glass = picture({"/s", "--glass", "false"});
  ASSERT_TRUE(with_all && without_hand && without_glass);

  // Without seconds the face loses exactly the second hand: every pixel that
  // changes on the dial lies along the hand (or its tail) and is lighter now.
  const Difference hand = difference(*with_all, *without_hand, kScreenWidth / 2.0, kScreenHeight / 2.0, 12, 80);
  EXPECT_GE(hand.darker_in_first.size(), 20u);
  EXPECT_TRUE(hand.darker_in_second.empty());
  EXPECT_LE(farthest_from_line(hand.darker_in_first, kSecondHandDegrees), 8.0);
  // Without the glass its highlights go.
  const Difference glass = difference(*with_all, *without_glass, kScreenWidth / 2.0, kScreenHeight / 2.0, 0, 200);
  EXPECT_GE(glass.size(), 50u);
}

TEST_F(SwfFaceDisplayTest, AFixedSecondLaterTheSecondHandHasMovedSixDegrees) {
  auto process = run_shell({"/s"});
  ASSERT_TRUE(process.has_value());
  auto before = fixed_face(*process);
  ASSERT_TRUE(before.has_value()) << process->output();
  auto window = wait_for_window();
  ASSERT_TRUE(window.has_value());
  // The host moves its fixed clock one second on; the script reads it within
  // two frames.
  ASSERT_EQ(kill(process->pid(), SIGUSR1), 0);
  std::optional<Image> after;
  Difference moved;
  ASSERT_TRUE(wait_until(
      [&] {
        after = capture_window(x().display(), window->id);
        if (!after) return false;
        moved = difference(*before, *after, kScreenWidth / 2.0, kScreenHeight / 2.0, 30, 80);
        return moved.darker_in_first.size() >= 10 && moved.darker_in_second.size() >= 10;
      },
      30s))
      << process->output();
  const double from = mean(moved.darker_in_first);
  const double to = mean(moved.darker_in_second);
  RecordProperty("second_hand_from", std::to_string(from));
  RecordProperty("second_hand_to", std::to_string(to));
  EXPECT_NEAR(from, kSecondHandDegrees, 2.0);
  EXPECT_NEAR(to - from, 6.0, 1.5);
  // Nothing but the second hand moved in that second's ring of the dial.
  EXPECT_LE(farthest_from(moved.darker_in_first, from), 6.0);
  EXPECT_LE(farthest_from(moved.darker_in_second, to), 6.0);
  end_with_key(*process);
}

// Whether two pictures of one size agree within `tolerance` on every channel.
::testing::AssertionResult same_picture(const Image& a, const Image& b, int tolerance) {
  if (a.width != b.width || a.height != b.height) {
    return ::testing::AssertionFailure() << "sizes " << a.width << "x" << a.height << " and " << b.width << "x"
                                         << b.height;
  }
  for (unsigned y = 0; y < a.height; ++y) {
    for (unsigned x = 0; x < a.width; ++x) {
      const auto p = a.at(x, y);
      const auto q = b.at(x, y);
      for (int i = 0; i < 3; ++i) {
        if (std::abs(int(p[i]) - int(q[i])) > tolerance) {
          return ::testing::AssertionFailure()
                 << "pixel (" << x << ", " << y << ") channel " << i << ": " << int(p[i]) << " against " << int(q[i]);
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(SwfFaceDisplayTest, TenSecondsOfTheRunningClockShowWhatWholeRedrawsShow) {
  // The running face redraws only what changed from one second to the next;
  // a face started at each of those seconds draws its first frame whole. Each
  // second's picture of the first must be the second's, within the golden
  // pictures' tolerance.
  constexpr int kSeconds = 10;
  // The backend says what it redraws of each frame.
  auto process = run(OSTREL_FIXED_CLOCK_HOST,
                     {"--shell", std::string(kFixedInstantMs), std::string(kFixedZoneMinutes), "/s"},
                     {{"MORVATH_LOG", "info,kestrune_render_gpu::backend=debug"}});
  ASSERT_TRUE(process.has_value());
  auto shot = fixed_face(*process);
  ASSERT_TRUE(shot.has_value()) << process->output();
  auto window = wait_for_window();
  ASSERT_TRUE(window.has_value());
  std::vector<Image> running;
  for (int second = 1; second <= kSeconds; ++second) {
    ASSERT_EQ(kill(process->pid(), SIGUSR1), 0);
    // The new second once the picture has changed and two pictures a fifth of
    // a second apart agree.
    const Image before = *shot;
    bool changed = false;
    ASSERT_TRUE(wait_until(
        [&] {
          auto again = capture_window(x().display(), window->id);
          if (!again) return false;
          if (!changed) {
            changed = again->rgb != before.rgb;
            return false;
          }
          std::this_thread::sleep_for(200ms);
          auto later = capture_window(x().display(), window->id);
          if (!later) return false;
          const bool same = later->rgb == again->rgb;
          shot = std::move(later);
          return same;
        },
        60s))
        << "second " << second << "\n"
        << process->output();
    running.push_back(*shot);
  }
  // Each second was drawn in part, not whole.
  const std::string log = process->output();
  std::size_t partial_frames = 0;
  constexpr std::string_view kRedrawn = "Redrawn: ";
  for (std::size_t at = log.find(kRedrawn); at != std::string::npos; at = log.find(kRedrawn, at + 1)) {
    const char first = log[at + kRedrawn.size()];
    if (first >= '1' && first <= '9') ++partial_frames;
  }
  EXPECT_GE(partial_frames, std::size_t{kSeconds}) << log;
  end_with_key(*process);

  const long long start = std::stoll(std::string(kFixedInstantMs));
  for (int second = 1; second <= kSeconds; ++second) {
    SCOPED_TRACE("second " + std::to_string(second));
    auto fresh = run_shell({"/s"}, std::to_string(start + 1000LL * second));
    ASSERT_TRUE(fresh.has_value());
    auto whole = fixed_face(*fresh);
    // Whether the run had ended tells a start that died from one that hung.
    ASSERT_TRUE(whole.has_value()) << run_state(*fresh) << "; output:\n" << fresh->output();
    EXPECT_TRUE(same_picture(running[second - 1], *whole, 10));
    end_with_key(*fresh);
  }
}

TEST_F(SwfFaceDisplayTest, AResizedWindowIsRedrawnWhole) {
  // The full-screen window made smaller, then given its size back: each size
  // change redraws the whole frame, so the picture at the first size again is
  // the first picture, with nothing left over from the smaller one.
  constexpr unsigned kSmallWidth = 200;
  constexpr unsigned kSmallHeight = 150;
  auto process = run(OSTREL_FIXED_CLOCK_HOST,
                     {"--shell", std::string(kFixedInstantMs), std::string(kFixedZoneMinutes), "/s"},
                     {{"MORVATH_LOG", "info,kestrune_render_gpu::backend=debug"}});
  ASSERT_TRUE(process.has_value());
  auto first = fixed_face(*process);
  ASSERT_TRUE(first.has_value()) << process->output();
  auto window = wait_for_window();
  ASSERT_TRUE(window.has_value());
  constexpr std::string_view kWhole = "Redrawn: the whole frame";
  for (auto [width, height] : {std::pair(kSmallWidth, kSmallHeight), std::pair(first->width, first->height)}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const std::size_t whole_before = occurrences(process->output(), kWhole);
    ASSERT_TRUE(x().xdotool({"windowsize", std::to_string(window->id), std::to_string(width), std::to_string(height)}));
    // The window shows its old picture until the whole redraw is presented;
    // on a loaded machine that can outlast the settling wait, so wait for the
    // redraw's record first.
    ASSERT_TRUE(wait_until([&] { return occurrences(process->output(), kWhole) > whole_before; }, 60s))
        << process->output();
    auto resized = settled_picture(window->id, width, height);
    ASSERT_TRUE(resized.has_value()) << process->output();
    if (width == first->width) {
      EXPECT_TRUE(same_picture(*resized, *first, 10));
    }
  }
  end_with_key(*process);
}

TEST_F(SwfFaceDisplayTest, APreviewDrawsTheFaceAtTheForeignWindowsSize) {
  constexpr unsigned kWidth = 200;
  constexpr unsigned kHeight = 150;
  Display* display = x().display();
  ::Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 30, kWidth, kHeight, 0, 0, 0);
  XMapWindow(display, parent);
  XSync(display, False);
  auto process = run_shell({"/p", std::to_string(parent)});
  ASSERT_TRUE(process.has_value());
  std::optional<WindowInfo> child;
  ASSERT_TRUE(wait_until(
      [&] {
        auto children = child_windows(display, parent);
        if (children.size() == 1 && children[0].viewable) child = children[0];
        return child.has_value();
      },
      60s))
      << process->output();
  EXPECT_EQ(child->width, kWidth);
  EXPECT_EQ(child->height, kHeight);
  // The face fills the preview: the dial's white around its centre, the
  // movie's slate background at its left edge.
  const auto white = [](std::array<std::uint8_t, 3> p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
  std::optional<Image> shot;
  EXPECT_TRUE(wait_until(
      [&] {
        shot = capture_window(display, child->id);
        if (!shot || shot->width != kWidth || shot->height != kHeight) return false;
        int dial = 0;
        for (int dx : {-18, 18}) {
          for (int dy : {-18, 18}) dial += white(shot->at(kWidth / 2 + dx, kHeight / 2 + dy)) ? 1 : 0;
        }
        const auto side = shot->at(3, kHeight / 2);
        return dial >= 2 && side[0] < 0x40 && side[2] < 0x50;
      },
      30s))
      << process->output();
  XDestroyWindow(display, parent);
  XSync(display, False);
  auto status = process->wait(30s);
  ASSERT_TRUE(status.has_value()) << process->output();
  EXPECT_EQ(*status, 0) << process->output();
}

TEST_F(SwfFaceDisplayTest, RealMoviesPlayWithoutErrors) {
  for (const std::string movie :
       {"gfx/test_gradients.swf", "timeline/timeline.swf", "morphshape_timeline/morphshape_timeline.swf"}) {
    SCOPED_TRACE(movie);
    const std::string path = std::string(OSTREL_FIXTURES_DIR) + "/real/" + movie;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    auto process = run(OSTREL_EXECUTABLE, {path}, {{"MORVATH_LOG", "info,morvath_core::view=debug"}});
    ASSERT_TRUE(process.has_value());
    ASSERT_TRUE(wait_for_output(*process, "First frame rendered")) << process->output();
    ASSERT_TRUE(wait_for_window().has_value()) << process->output();
    // Two frames more once the window is shown (the slowest of them runs at
    // one frame a second).
    ASSERT_TRUE(wait_for_frames(*process, frames_drawn(*process), 2)) << process->output();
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
    std::ofstream(movie, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto process = run(OSTREL_EXECUTABLE, {movie.string()}, {{"MORVATH_LOG", "info,morvath_core::view=debug"}});
  ASSERT_TRUE(process.has_value());
  ASSERT_TRUE(wait_for_output(*process, "First frame rendered")) << process->output();
  // Past the start (two seconds of frames), then some ten seconds of frames
  // measured: on a loaded machine they take longer, which only lowers both
  // figures below.
  ASSERT_TRUE(wait_for_frames(*process, 0, 24)) << process->output();
  const std::string stat = "/proc/" + std::to_string(process->pid()) + "/stat";
  const std::size_t frames_before = frames_drawn(*process);
  const auto cpu_before = cpu_milliseconds(stat);
  const auto from = std::chrono::steady_clock::now();
  ASSERT_TRUE(wait_for_frames(*process, frames_before, 120)) << process->output();
  const auto cpu_after = cpu_milliseconds(stat);
  const double wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
  const std::size_t frames = frames_drawn(*process) - frames_before;
  ASSERT_TRUE(cpu_before && cpu_after);
  const double share = (*cpu_after - *cpu_before) * 100.0 / wall_ms;
  const double rate = frames * 1000.0 / wall_ms;
  RecordProperty("cpu_percent_of_a_core", std::to_string(share));
  RecordProperty("frames_a_second", std::to_string(rate));
  std::printf("frame rate 0: %zu frames and %.1f %% of a core in %.1f s\n", frames, share, wall_ms / 1000);
  // 12 movie frames and one clock update a second, with room for a late
  // wake; a loop that drew on every pass would make hundreds.
  EXPECT_LE(rate, 15.0);
  // The still movie's frames show nothing new, so they reach the driver once
  // a second at most: the wake-ups and the engine's walk of the stage are
  // what is left.
  EXPECT_LT(share, 2.0 * kSanitizerSlowdown);
  end_with_key(*process);
}

TEST_F(SwfFaceDisplayTest, AScriptThatNeverEndsIsCutOffAndTheLoopAnswersInput) {
  // The first frame's script jumps to itself. The engine ends it at its
  // script time limit (15 seconds) and runs no more actions of the movie;
  // from then on the loop sleeps between frames and a key ends the run.
  const std::filesystem::path movie = config_home_ / "endless.swf";
  {
    const std::vector<std::uint8_t> jump_to_itself{0x99, 0x02, 0x00, 0xfb, 0xff, 0x00};
    const auto bytes = write_movie({.frames = 2, .first_frame_actions = jump_to_itself});
    std::ofstream(movie, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto process = run(OSTREL_EXECUTABLE, {movie.string()});
  ASSERT_TRUE(process.has_value());
  ASSERT_TRUE(wait_for_output(*process, "No more actions will be executed in this movie.")) << process->output();
  ASSERT_TRUE(wait_for_window().has_value()) << process->output();
  const std::string stat = "/proc/" + std::to_string(process->pid()) + "/stat";
  const auto cpu_before = cpu_milliseconds(stat);
  const auto from = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(3s);
  const auto cpu_after = cpu_milliseconds(stat);
  const double wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
  ASSERT_TRUE(cpu_before && cpu_after);
  const double share = (*cpu_after - *cpu_before) * 100.0 / wall_ms;
  std::printf("after the script was cut off: %.1f %% of a core\n", share);
  EXPECT_LT(share, 10.0 * kSanitizerSlowdown);
  EXPECT_TRUE(process->running()) << process->output();
  end_with_key(*process);
}

TEST_F(SwfFaceDisplayTest, InputEndsTheRunWhileAScriptNeverEnds) {
  // The script's clock checks hand the window its waiting input, so a key, a
  // click or a close ends the run at once, not after the 15 seconds the
  // script may run.
  const std::filesystem::path movie = config_home_ / "endless.swf";
  {
    const std::vector<std::uint8_t> jump_to_itself{0x99, 0x02, 0x00, 0xfb, 0xff, 0x00};
    const auto bytes = write_movie({.frames = 2, .first_frame_actions = jump_to_itself});
    std::ofstream(movie, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  struct Case {
    const char* name;
    std::function<void(const WindowInfo&)> act;
    const char* reason;
  };
  const Case cases[] = {
      {"key",
       [&](const WindowInfo&) {
         x().xdotool({"key", "a"});
       },
       "Exiting: key pressed"},
      {"click",
       [&](const WindowInfo&) {
         x().xdotool({"click", "1"});
       },
       "Exiting: mouse or touch input"},
      {"close", [&](const WindowInfo& window) { request_close(x().display(), window.id); }, "Window closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto process = run(OSTREL_EXECUTABLE, {movie.string()});
    ASSERT_TRUE(process.has_value());
    auto window = wait_for_window();
    ASSERT_TRUE(window.has_value()) << process->output();
    // The window is shown before the first frame's script starts; the input
    // comes once the run has spent a third of a second of a core since, which
    // is the script's loop (on a loaded machine that takes longer to come).
    const std::string stat = "/proc/" + std::to_string(process->pid()) + "/stat";
    const auto shown_cpu = cpu_milliseconds(stat);
    ASSERT_TRUE(shown_cpu.has_value());
    ASSERT_TRUE(wait_until(
        [&] {
          const auto cpu = cpu_milliseconds(stat);
          return !cpu || *cpu >= *shown_cpu + 333.0;
        },
        60s))
        << process->output();
    ASSERT_TRUE(process->running()) << process->output();
    const auto from = std::chrono::steady_clock::now();
    c.act(*window);
    auto status = process->wait(30s);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    ASSERT_TRUE(status.has_value()) << process->output();
    EXPECT_EQ(*status, 0) << process->output();
    EXPECT_NE(process->output().find(c.reason), std::string::npos) << process->output();
    std::printf("%s: the run ended %.2f s after the input\n", c.name, seconds);
    // Without the hand-over the input would wait for the script's time limit,
    // which cuts the script off with this line first.
    EXPECT_EQ(process->output().find("has taken too long to execute"), std::string::npos) << process->output();
  }
}

TEST_F(SwfFaceDisplayTest, WithoutAVulkanDriverTheBuiltInFaceGivesWayToTheCard) {
  auto process = run(OSTREL_EXECUTABLE, {"/s"},
                     {{"VK_ICD_FILENAMES", (config_home_ / "no-such-driver.json").string()}});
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
