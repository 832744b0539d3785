// The screensaver playing faces whose every frame is heavy work for the whole
// engine, on a private X server: 20,000 shapes added by an ActionScript 3
// frame event, 5,000 clips attached by an ActionScript 1 frame script (both
// every frame, none ever removed), and a chain of 3,000 classes whose script
// initialiser takes long to verify. Whatever step of a frame is running, a
// key pressed or a terminate signal sent five seconds after the start ends
// the run with exit status 0. How soon is printed (about half a second on an
// idle machine); the test's bound only tells an answer from none, since a
// run that does not reach the host's check plays on for minutes, and a
// loaded machine must not fail a run that answered.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/display_harness.hpp"

#include "base/testing/paths.hpp"

namespace morvath::testing {
namespace {

using namespace std::chrono_literals;

// How long after its start the run is asked to end.
constexpr auto kPlaying = 5s;
// Past this an ask went unanswered: the steps that do not reach the host's
// check keep a run going for minutes.
constexpr double kAnswerSeconds = 15.0 * kSanitizerSlowdown;
// Only ends a hung run.
constexpr auto kRunHung = 120s;

class SwarmFaceDisplayTest : public XvfbTest<320, 240> {
protected:
  // Starts `movie` (a name in the hostile movies' folder, or a full path), waits until kPlaying after the start and until its
  // window is there (a key needs a window to go to), asks the run to end
  // with `ask`, and checks that it ends soon with status 0 and `because` in
  // its log.
  void expect_ends_soon(const std::string& movie, const std::function<bool(ChildProcess&)>& ask,
                        const std::string& because) {
    SCOPED_TRACE(movie);
    const auto environment =
        child_environment({{"XDG_CACHE_HOME", (config_home_ / "cache").string()}, kNoLeakCheck});
    const auto started = std::chrono::steady_clock::now();
    auto process =
        ChildProcess::start(OSTREL_EXECUTABLE, {(std::filesystem::path(OSTREL_HOSTILE_MOVIES) / movie).string()},
                            environment);
    ASSERT_TRUE(process.has_value());
    std::this_thread::sleep_until(started + kPlaying);
    ASSERT_TRUE(wait_until([&] { return find_window(x().display(), "Morvath").has_value(); }, kRunHung))
        << process->output();
    ASSERT_TRUE(process->running()) << process->output();
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(ask(*process));
    const auto status = process->wait(kRunHung);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    ASSERT_TRUE(status.has_value()) << process->output();
    const std::string out = process->output();
    std::printf("%s: ended %.2f s after it was asked, peak %ld MiB\n", movie.c_str(), seconds,
                process->peak_kib().value_or(0) / 1024);
    EXPECT_EQ(*status, 0) << out;
    EXPECT_NE(out.find(because), std::string::npos) << out;
    EXPECT_LT(seconds, kAnswerSeconds) << out;
  }

  void expect_answers_a_key(const std::string& movie) {
    expect_ends_soon(movie, [&](ChildProcess&) { return x().xdotool({"key", "a"}); }, "Exiting: key pressed");
  }
  void expect_answers_a_terminate_signal(const std::string& movie) {
    expect_ends_soon(movie, [](ChildProcess& p) { return ::kill(p.pid(), SIGTERM) == 0; }, "Window closed");
  }
};

TEST_F(SwarmFaceDisplayTest, TwentyThousandShapesAddedEveryFrame) {
  expect_answers_a_key("ShapesPerFrame.swf");
  expect_answers_a_terminate_signal("ShapesPerFrame.swf");
}

TEST_F(SwarmFaceDisplayTest, FiveThousandClipsAttachedEveryFrame) {
  expect_answers_a_key("clips_per_frame.swf");
  expect_answers_a_terminate_signal("clips_per_frame.swf");
}

TEST_F(SwarmFaceDisplayTest, AChainOfThreeThousandClasses) {
  // A full path: the movie is built beside swfrun's hostile movies.
  const std::string chain = std::string(OSTREL_CLASS_CHAIN_MOVIE);
  expect_answers_a_key(chain);
  expect_answers_a_terminate_signal(chain);
}

}  // namespace
}  // namespace morvath::testing
