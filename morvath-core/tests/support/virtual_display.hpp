#pragma once
// A private X server and toolkit windows on it, for the renderer tests that need
// a real window (GPU surfaces, window framebuffers).
#include <SDL2/SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/window.hpp"

extern char** environ;

namespace morvath::testing {

// Xvfb on a free display number, with the toolkit's video started on it; both
// stopped when released. `available()` is false where Xvfb is not installed.
class VirtualDisplay {
public:
  VirtualDisplay(int width, int height) {
    const std::string xvfb = "/usr/bin/Xvfb";
    if (access(xvfb.c_str(), X_OK) != 0) return;
    for (int number = 300 + static_cast<int>(getpid() % 400); number < 760; ++number) {
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      if (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock") || std::filesystem::exists(socket)) {
        continue;
      }
      std::string display = ":" + std::to_string(number);
      std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      char* argv[] = {const_cast<char*>(xvfb.c_str()), display.data(), const_cast<char*>("-screen"),
                      const_cast<char*>("0"),          screen.data(),  const_cast<char*>("-nolisten"),
                      const_cast<char*>("tcp"),        nullptr};
      if (posix_spawn(&pid_, xvfb.c_str(), nullptr, nullptr, argv, environ) != 0) {
        pid_ = 0;
        return;
      }
      bool lost = false;
      // A generous deadline: on a loaded machine the server can take seconds.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {  // another server took the number
          pid_ = 0;
          lost = true;
          break;
        }
      }
      if (lost) continue;
      setenv("DISPLAY", display.c_str(), 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
      // Window surfaces stay plain framebuffers, as in the application.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        video_ = true;
        return;
      }
      stop();
      return;
    }
  }
  ~VirtualDisplay() {
    if (video_) SDL_Quit();
    stop();
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool available() const { return video_; }

private:
  void stop() {
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  pid_t pid_ = 0;
  bool video_ = false;
};

// A toolkit window as the application sees it.
class TestWindow final : public platform::Window {
public:
  static std::shared_ptr<TestWindow> create(int width, int height) {
    SDL_Window* window = SDL_CreateWindow("renderer test", 0, 0, width, height, SDL_WINDOW_VULKAN);
    if (window == nullptr) return nullptr;
    return std::shared_ptr<TestWindow>(new TestWindow(window));
  }
  ~TestWindow() override { SDL_DestroyWindow(window_); }

  platform::WindowId id() const override { return SDL_GetWindowID(window_); }
  void set_visible(bool visible) override { visible ? SDL_ShowWindow(window_) : SDL_HideWindow(window_); }
  void set_borderless_fullscreen() override {}
  void request_redraw() override {}
  platform::PhysicalSize inner_size() const override {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
  }
  double scale_factor() const override { return 1.0; }
  SDL_Window* sdl_window() const override { return window_; }

private:
  explicit TestWindow(SDL_Window* window) : window_(window) {}
  SDL_Window* window_;
};

// A window that is no toolkit window (as the view's tests use).
class PlainWindow final : public platform::Window {
public:
  platform::WindowId id() const override { return 1; }
  void set_visible(bool) override {}
  void set_borderless_fullscreen() override {}
  void request_redraw() override {}
  platform::PhysicalSize inner_size() const override { return {320, 240}; }
  double scale_factor() const override { return 1.0; }
  SDL_Window* sdl_window() const override { return nullptr; }
};

}  // namespace morvath::testing
