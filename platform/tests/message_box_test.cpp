// The message box on a private X server, closed by a key press as a user would.
#include "platform/message_box.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace platform {
namespace {

using namespace std::chrono_literals;

bool on_path(const std::string& name) { return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0; }

// Xvfb on an unused display number; stopped when released.
struct PrivateDisplay {
  pid_t pid = -1;
  int number = -1;
  bool start() {
    int first = 700 + static_cast<int>(getpid() % 200);
    for (int n = first; n < first + 40; ++n) {
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      std::string display = ":" + std::to_string(n);
      const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", nullptr};
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
      posix_spawn_file_actions_destroy(&actions);
      if (rc != 0) return false;
      // A generous deadline: on a loaded machine the server can take seconds.
      const auto deadline = std::chrono::steady_clock::now() + 60s;
      while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
      }
      if (std::filesystem::exists(socket)) {
        number = n;
        return true;
      }
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    return false;
  }
  ~PrivateDisplay() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

TEST(MessageBox, FailsWithoutADisplayAndClosesOnEnter) {
  if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  std::string saved = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("GDK_BACKEND", "x11", 1);
  auto without = show_message_box("Background color", "text", MessageIcon::Error);
  ASSERT_FALSE(without.has_value());
  EXPECT_EQ(without.error().kind, ErrorKind::Dialog);
  EXPECT_NE(without.error().message.find("cannot start the dialog toolkit"), std::string::npos);

  PrivateDisplay server;
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  std::string display = ":" + std::to_string(server.number);
  setenv("DISPLAY", display.c_str(), 1);
  // The user: wait for the box, give it the focus, press Enter.
  std::thread user([display, &server] {
    std::string command = "DISPLAY=" + display +
                          " timeout 60 xdotool search --sync --name '^Background color$' windowfocus --sync key Return";
    // A window found before it can take the focus fails the command: it is
    // tried again until one generous deadline.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (std::system(command.c_str()) == 0) return;
    }
    // The box never closed: ending the server ends the toolkit (and the test) loudly.
    kill(server.pid, SIGTERM);
  });
  auto shown = show_message_box("Background color", "Enter the color as #rrggbb, for example #202020.",
                                MessageIcon::Error);
  user.join();
  EXPECT_TRUE(shown.has_value()) << shown.error().message;
  if (saved.empty()) {
    unsetenv("DISPLAY");
  } else {
    setenv("DISPLAY", saved.c_str(), 1);
  }
}

}  // namespace
}  // namespace platform
