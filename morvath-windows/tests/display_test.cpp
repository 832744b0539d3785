// The shell on a private X server: full-screen runs end on input, the preview
// lives inside its host's window and ignores input.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/display_harness.hpp"

#include <X11/Xlib.h>
#include "base/testing/paths.hpp"

namespace morvath::testing {
namespace {

using namespace std::chrono_literals;

// These size the private server's screen and are also what a full-screen window is measured
// against.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// Each wait is for a window or an exit; this only ends a hung test.
constexpr auto kHung = 60s;

class DisplayTest : public XvfbTest<kScreenWidth, kScreenHeight> {
protected:
  std::optional<ChildProcess> run(const std::string& program, const std::vector<std::string>& arguments,
                                  std::map<std::string, std::string> extra = {}) {
    auto env = child_environment({leak_suppressions(OSTREL_SOURCE_DIR)});
    // Assignment replaces an entry of the same name, so a test's own variables win over the common
    // environment.
    for (auto& [k, v] : extra) env[k] = v;
    return ChildProcess::start(program, arguments, env);
  }
  std::optional<ChildProcess> host(const std::vector<std::string>& arguments) {
    return run(OSTREL_CLEAR_FACE_HOST, arguments);
  }
  std::optional<WindowInfo> wait_for_window(unsigned width, unsigned height) {
    // Overwritten by each poll. After a timeout the caller gets whatever the last poll saw,
    // perhaps a window of another size, so a test that depends on the size compares it again.
    std::optional<WindowInfo> found;
    wait_until(
        [&] {
          found = find_window(x().display(), "Morvath");
          return found && found->width == width && found->height == height;
        },
        kHung);
    return found;
  }
};

TEST_F(DisplayTest, FullScreenWindowEndsOnKey) {
  auto process = host({"/s"});
  ASSERT_TRUE(process.has_value());
  // The key must wait for the window: pressed earlier, it would not reach the program.
  auto window = wait_for_window(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(window && window->width == kScreenWidth && window->height == kScreenHeight) << process->output();
  EXPECT_EQ(window->x, 0);
  EXPECT_EQ(window->y, 0);
  ASSERT_TRUE(x().xdotool({"key", "a"}));
  auto status = process->wait(kHung);
  ASSERT_TRUE(status.has_value()) << process->output();
  EXPECT_EQ(*status, 0) << process->output();
  // Status 0 also follows other ways of ending, so the logged reason is what ties the exit to the
  // key.
  EXPECT_NE(process->output().find("Exiting: key pressed"), std::string::npos) << process->output();
}

TEST_F(DisplayTest, FullScreenEndsWhenThePointerMovesMoreThanTenPixels) {
  // The window is mapped under the pointer, which it first sees there. The
  // server hands the program its input in order, so a key pressed after a
  // move that must not end the run is what ends it.
  const struct {
    const char* to_x;  // from 200, 200
    // Set where the move alone must not end the run, so that something else does.
    bool then_key;
    const char* reason;
  } cases[] = {{"210", true, "Exiting: key pressed"}, {"211", false, "Exiting: mouse moved"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to_x);
    // Done before each start, since the case before left the pointer elsewhere. From 200, a move
    // to 210 is ten pixels and within the limit; 211 is eleven and over it.
    ASSERT_TRUE(x().xdotool({"mousemove", "200", "200"}));
    auto process = host({"/s"});
    ASSERT_TRUE(process.has_value());
    ASSERT_TRUE(wait_for_window(kScreenWidth, kScreenHeight)) << process->output();
    ASSERT_TRUE(x().xdotool({"mousemove", c.to_x, "200"}));
    if (c.then_key) {
      ASSERT_TRUE(x().xdotool({"key", "a"}));
    }
    auto status = process->wait(kHung);
    ASSERT_TRUE(status.has_value()) << process->output();
    EXPECT_EQ(*status, 0);
    // In the 210 case a run ended by the move would log the mouse reason instead of the key, and
    // fail here.
    EXPECT_NE(process->output().find(c.reason), std::string::npos) << process->output();
  }
}

TEST_F(DisplayTest, FullScreenEndsOnButton) {
  auto process = host({"/s"});
  ASSERT_TRUE(process.has_value());
  ASSERT_TRUE(wait_for_window(kScreenWidth, kScreenHeight)) << process->output();
  // The pointer is not moved first, so the button alone has to end the run.
  ASSERT_TRUE(x().xdotool({"click", "1"}));
  auto status = process->wait(kHung);
  ASSERT_TRUE(status.has_value()) << process->output();
  EXPECT_EQ(*status, 0);
  EXPECT_NE(process->output().find("Exiting: mouse or touch input"), std::string::npos) << process->output();
}

TEST_F(DisplayTest, PreviewIsAChildOfTheHostWindowAndIgnoresInput) {
  Display* display = x().display();
  ::Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 320, 240, 0, 0, 0);
  // A window is viewable only when its ancestors are mapped, and the wait below asks for a
  // viewable child.
  XMapWindow(display, parent);
  // Xlib buffers requests. Without this the other process could be given the id of a window the
  // server has not yet created.
  XSync(display, False);

  auto process = host({"/p", std::to_string(parent)});
  ASSERT_TRUE(process.has_value());
  std::optional<WindowInfo> child;
  wait_until(
      [&] {
        auto children = child_windows(display, parent);
        // Set only when the host has exactly one child and it is viewable, so a timeout leaves it
        // empty for the ASSERT below.
        if (children.size() == 1 && children[0].viewable) child = children[0];
        return child.has_value();
      },
      kHung);
  ASSERT_TRUE(child.has_value()) << process->output();
  EXPECT_EQ(child->width, 320u);
  EXPECT_EQ(child->height, 240u);
  // Relative to the host window, which itself was created at 100, 100.
  EXPECT_EQ(child->x, 0);
  EXPECT_EQ(child->y, 0);

  // Both points lie inside the host, which spans 100 to 420 across and 100 to 340 down. The first
  // brings the pointer in; the second moves it 150 pixels across, far beyond the ten that end a
  // full-screen run.
  ASSERT_TRUE(x().xdotool({"mousemove", "150", "150"}));
  ASSERT_TRUE(x().xdotool({"mousemove", "300", "250"}));
  ASSERT_TRUE(x().xdotool({"key", "a"}));
  ASSERT_TRUE(x().xdotool({"click", "1"}));

  // The host closing its window ends the preview. The input came first, in
  // the order the server delivers it: had it ended the run, the log would
  // say so.
  XDestroyWindow(display, parent);
  // Sends the buffered destroy request now; otherwise it could sit in this process while the test
  // waits for the other one to exit.
  XSync(display, False);
  auto status = process->wait(kHung);
  ASSERT_TRUE(status.has_value()) << process->output();
  EXPECT_EQ(*status, 0) << process->output();
  EXPECT_NE(process->output().find("Window closed"), std::string::npos) << process->output();
  EXPECT_EQ(process->output().find("Exiting:"), std::string::npos) << process->output();
}

TEST_F(DisplayTest, InvalidPreviewHandleRunsInItsOwnWindowUntilClosed) {
  // Starts with digits but is not a number as a whole, so it must be refused and not read as 12.
  // The run then falls back to an 800 by 600 window of its own.
  auto process = host({"/p", "12a"});
  ASSERT_TRUE(process.has_value());
  ASSERT_TRUE(wait_for_window(800, 600)) << process->output();
  // Still ignored in the fallback window: the last check finds no "Exiting:" line.
  ASSERT_TRUE(x().xdotool({"key", "a"}));
  kill(process->pid(), SIGTERM);  // the toolkit turns it into a close request
  auto status = process->wait(kHung);
  ASSERT_TRUE(status.has_value()) << process->output();
  // An unhandled SIGTERM would kill the process without a normal exit, so status 0 together with
  // "Window closed" shows an orderly end.
  EXPECT_EQ(*status, 0);
  EXPECT_NE(process->output().find("Invalid preview window handle: 12a"), std::string::npos) << process->output();
  EXPECT_NE(process->output().find("Window closed"), std::string::npos) << process->output();
  EXPECT_EQ(process->output().find("Exiting:"), std::string::npos) << process->output();
}

TEST_F(DisplayTest, PreviewForAWindowThatDoesNotExistEndsWithStatusOne) {
  Display* display = x().display();
  ::Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(display, gone);
  // The id is well formed but must be dead before the program starts. Unlike "12a", such a handle
  // ends the run with an error and no fallback window.
  XSync(display, False);
  auto process = host({"/p", std::to_string(gone)});
  ASSERT_TRUE(process.has_value());
  auto status = process->wait(kHung);
  ASSERT_TRUE(status.has_value()) << process->output();
  EXPECT_EQ(*status, 1);
  EXPECT_NE(process->output().find("Invalid preview window handle: " + std::to_string(gone)), std::string::npos)
      << process->output();
  EXPECT_NE(process->output().find("Error: No window has the handle " + std::to_string(gone)), std::string::npos)
      << process->output();
  EXPECT_FALSE(find_window(display, "Morvath").has_value());
}

TEST_F(DisplayTest, UnsupportedFaceFileFails) {
  // The inner block on the next line closes the stream, so the file is complete on disk before the
  // program opens it.
  auto face = config_home_ / "face.png";
  { std::ofstream(face) << "x"; }
  auto process = run(OSTREL_EXECUTABLE, {face.string()});
  ASSERT_TRUE(process.has_value());
  auto status = process->wait(kHung);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  EXPECT_NE(
      process->output().find("Error: Unsupported file format: " + face.string() + ". Supported: .svg, .swf, .json"),
      std::string::npos)
      << process->output();
}

TEST_F(DisplayTest, PreviewWithoutHandleExitsWithStatusOne) {
  // The upper-case switch is accepted as well. The log path lies in a folder that was not created,
  // so opening it must fail.
  auto process = run(OSTREL_EXECUTABLE, {"/P"},
                     {{"MORVATH_LOG_FILE", (config_home_ / "missing" / "log.txt").string()}});
  ASSERT_TRUE(process.has_value());
  auto status = process->wait(kHung);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 1);
  std::string output = process->output();
  // The text sought stops after the colon, which leaves the reason that follows unchecked.
  EXPECT_NE(output.find("Cannot open log file " + (config_home_ / "missing" / "log.txt").string() + ": "),
            std::string::npos)
      << output;
  // With no log file to write to, the records still reach the process output.
  EXPECT_NE(output.find("Preview mode requires window handle"), std::string::npos) << output;
}

TEST_F(DisplayTest, LogFileReceivesTheRecords) {
  auto log = config_home_ / "ostrel.log";
  auto process = run(OSTREL_EXECUTABLE, {"-p"}, {{"MORVATH_LOG_FILE", log.string()}});
  ASSERT_TRUE(process.has_value());
  // The log is read only after the exit, when nothing more can be added to it.
  ASSERT_TRUE(process->wait(kHung).has_value());
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Preview mode requires window handle"), std::string::npos) << text.str();
  // An opened log file takes the record in place of the process output, not in addition to it.
  EXPECT_EQ(process->output().find("Preview mode requires window handle"), std::string::npos);
}

}  // namespace
}  // namespace morvath::testing
