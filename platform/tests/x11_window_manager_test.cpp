// Telling whether a window manager runs, on a private X server with none, and
// with the marks a manager leaves on the root window put there by the test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../src/x11_child.hpp"
#include "../src/x11_window_manager.hpp"

// Last: the X11 headers define macros with common names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace platform::x11 {
namespace {

using namespace std::chrono_literals;

class WindowManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (int n = 700 + static_cast<int>(getpid() % 200); n < 1000 && display_ == nullptr; ++n) {
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
          std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
        continue;
      }
      const std::string name = ":" + std::to_string(n);
      std::string program = "Xvfb";
      std::string screen = "-screen";
      std::string zero = "0";
      std::string size = "64x64x24";
      std::string no_tcp = "-nolisten";
      std::string tcp = "tcp";
      std::string display_name = name;
      char* argv[] = {program.data(), display_name.data(), screen.data(), zero.data(),
                      size.data(),    no_tcp.data(),       tcp.data(),    nullptr};
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv, environ);
      posix_spawn_file_actions_destroy(&actions);
      if (spawned != 0) GTEST_SKIP() << "Xvfb is not installed";
      // A generous deadline: on a loaded machine the server can take seconds.
      const auto deadline = std::chrono::steady_clock::now() + 60s;
      while (display_ == nullptr && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(server_, nullptr, WNOHANG) == server_) {
          server_ = -1;
          break;
        }
        display_ = XOpenDisplay(name.c_str());
        if (display_ == nullptr) std::this_thread::sleep_for(20ms);
      }
    }
    if (display_ == nullptr) GTEST_SKIP() << "Xvfb did not start";
    // Questions about a window that is gone must not end the program.
    prepare();
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }

  ::Window make_window() { return XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0); }
  void name_check_window(::Window on, ::Window named) {
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    const unsigned long value = named;
    XChangeProperty(display_, on, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value),
                    1);
    XSync(display_, False);
  }

  pid_t server_ = -1;
  Display* display_ = nullptr;
};

TEST_F(WindowManagerTest, ABareServerHasNone) { EXPECT_FALSE(window_manager_running(display_)); }

TEST_F(WindowManagerTest, ACheckWindowThatNamesItselfIsAManager) {
  const ::Window check = make_window();
  name_check_window(check, check);
  name_check_window(DefaultRootWindow(display_), check);
  EXPECT_TRUE(window_manager_running(display_));
}

TEST_F(WindowManagerTest, MarksLeftByAManagerThatEndedAreNotOne) {
  const ::Window check = make_window();
  name_check_window(check, check);
  name_check_window(DefaultRootWindow(display_), check);
  XDestroyWindow(display_, check);
  XSync(display_, False);
  EXPECT_FALSE(window_manager_running(display_));

  // A check window that names another is not a manager's either.
  const ::Window other = make_window();
  const ::Window third = make_window();
  name_check_window(other, third);
  name_check_window(DefaultRootWindow(display_), other);
  EXPECT_FALSE(window_manager_running(display_));
}

}  // namespace
}  // namespace platform::x11
