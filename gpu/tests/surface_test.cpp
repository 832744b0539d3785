// A window surface on a virtual X server: configure, acquire, clear, present,
// and read the window back from the server.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "gpu_test_support.hpp"
#include "x11_window_pixel.hpp"

// Handed to posix_spawn so that the server inherits this process's environment.
extern char** environ;

namespace gpu::testing {
namespace {

// A private X server on the first free display number, stopped on destruction.
class VirtualDisplay {
public:
  // Failure is reported through an empty name(), not an exception: no executable, a failed spawn
  // or no usable display number all leave name_ unset.
  VirtualDisplay() {
    const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
    std::string xvfb;
    for (const char* path : candidates) {
      // The loop does not stop at a match, so the later path wins if both are executable.
      if (access(path, X_OK) == 0) xvfb = path;
    }
    if (xvfb.empty()) return;
    for (int number = 91; number < 140; ++number) {
      std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      // Either file marks the number as taken, even if it was left behind by a server that is
      // gone; the next number is tried.
      if (std::filesystem::exists(lock) || std::filesystem::exists(socket)) continue;
      std::string display = ":" + std::to_string(number);
      std::string screen = "64x64x24";
      // argv needs mutable, null-terminated strings and a closing null pointer. The std::string
      // buffers live in this loop body, beyond the spawn call.
      char* argv[] = {xvfb.data(),
                      display.data(),
                      const_cast<char*>("-screen"),
                      const_cast<char*>("0"),
                      screen.data(),
                      const_cast<char*>("-nolisten"),
                      const_cast<char*>("tcp"),
                      nullptr};
      if (posix_spawn(&pid_, xvfb.c_str(), nullptr, nullptr, argv, environ) != 0) {
        // The pid is not specified after a failed spawn, so it is cleared to keep stop() from
        // signalling some other process.
        pid_ = 0;
        return;
      }
      // A generous deadline: on a loaded machine the server can take seconds.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      // The socket's appearance is the sign that the server is up; it is polled every 50 ms until
      // the deadline.
      while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int status = 0;
        // WNOHANG makes this a check, not a wait. Getting the pid back means the server has exited
        // and been reaped, so pid_ is cleared and the outer loop moves on to another number.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {  // lost a race for the number
          pid_ = 0;
          break;
        }
      }
      if (pid_ != 0 && std::filesystem::exists(socket)) {
        name_ = display;
        return;
      }
      // Reached after a timeout or an early exit. A server that is still running is ended before
      // the next number is tried; after an early exit this does nothing.
      stop();
    }
  }
  ~VirtualDisplay() { stop(); }
  const std::string& name() const { return name_; }

private:
  void stop() {
    // The guard makes repeated calls harmless, and it matters: kill() with pid 0 would signal this
    // process's whole group.
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Blocks until the server has exited, so no zombie is left behind.
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  pid_t pid_ = 0;
  std::string name_;
};

TEST(Surface, PresentsAClearedFrame) {
  // Declared first so that it is destroyed last: the X server has to outlive the window and
  // surface made on it.
  VirtualDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb is not available";
  // Both variables must be set before SDL_Init, which picks the video driver and connects to the
  // display. Forcing x11 also gives x11_window_pixel the kind of window it can read.
  setenv("DISPLAY", display.name().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("surface test", 0, 0, 64, 64, SDL_WINDOW_VULKAN | SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    // The enclosing block ends before SDL_DestroyWindow, so the surface, device and instance are
    // gone while the window still exists.
    Instance instance({Backends::primary(), InstanceFlags::Validation});
    std::uint64_t messages = validation_message_count();
    Surface surface = OSTREL_GPU_OK(instance.create_surface(window));
    // Passing the surface restricts the choice to adapters that can present to it.
    Adapter adapter = OSTREL_GPU_OK(instance.request_adapter({PowerPreference::None, false, &surface}));
    auto [device, queue] = OSTREL_GPU_OK(adapter.request_device({"", Features::None, adapter.limits()}));
    SurfaceCapabilities caps = surface.capabilities(adapter);
    ASSERT_FALSE(caps.formats.empty());
    EXPECT_NE(std::find(caps.present_modes.begin(), caps.present_modes.end(), PresentMode::Fifo),
              caps.present_modes.end());
    // Falls back to the first format offered if neither 8-bit Unorm format is in the list.
    TextureFormat format = caps.formats.front();
    for (TextureFormat preferred : caps.formats) {
      if (preferred == TextureFormat::Bgra8Unorm || preferred == TextureFormat::Rgba8Unorm) {
        format = preferred;
        break;
      }
    }
    OSTREL_GPU_OK(
        surface.configure(device, {TextureUsage::RenderAttachment,
                                   format,
                                   64,
                                   64,
                                   PresentMode::Fifo,
                                   2,
                                   caps.alpha_modes.empty() ? CompositeAlphaMode::Auto : caps.alpha_modes.front(),
                                   {}}));
    // Several frames are run so that acquiring is also tested after earlier images have been
    // presented.
    for (int frame = 0; frame < 3; ++frame) {
      SurfaceTexture current = OSTREL_GPU_OK(surface.get_current_texture());
      EXPECT_EQ(current.texture().width(), 64u);
      TextureView view = OSTREL_GPU_OK(current.texture().create_view());
      CommandEncoder encoder = OSTREL_GPU_OK(device.create_command_encoder());
      {
        // The pass draws nothing: the Clear load operation fills the image. The inner scope
        // destroys the pass before encoder.finish() is called.
        RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
            {"clear", {RenderPassColorAttachment{view, std::nullopt, LoadOp::Clear, {1, 0, 0, 1}}}, {}}));
      }
      OSTREL_GPU_OK(queue.submit(OSTREL_GPU_OK(encoder.finish())));
      OSTREL_GPU_OK(current.present());
    }
    OSTREL_GPU_OK(device.poll(Maintain::wait()));

    // A surface made by another instance is not presentable by this adapter.
    Instance other({Backends::primary()});
    // Both surfaces belong to the same window, so the instance that made them is what differs in
    // this request.
    Surface foreign = OSTREL_GPU_OK(other.create_surface(window));
    auto incompatible = instance.request_adapter({PowerPreference::None, false, &foreign});
    ASSERT_FALSE(incompatible);
    EXPECT_EQ(incompatible.error().kind, ErrorKind::NoAdapter);
    // A zero size is refused. The later frames are acquired without another configure, so the
    // refused call must also leave the working configuration in place.
    EXPECT_FALSE(surface.configure(device, {TextureUsage::RenderAttachment, format, 0, 0}));

    // The server's copy of the window shows the clear colour.
    std::optional<std::uint32_t> pixel = x11_window_pixel(window, 32, 32);
    ASSERT_TRUE(pixel);
    // Clear colour {1, 0, 0, 1} is opaque red, 0xFF0000 in the 0xRRGGBB form. The point (32, 32)
    // is the middle of the 64x64 window.
    EXPECT_EQ(*pixel, 0xFF0000u) << std::hex << *pixel;

    // The window changes size under the swap chain: acquisition goes on working,
    // the swap chain being made again when the window system says so.
    SDL_SetWindowSize(window, 48, 32);
    SDL_PumpEvents();
    // No configure call follows the resize, and the size of the acquired texture is not checked,
    // since the moment at which it changes depends on the window system.
    for (int frame = 0; frame < 3; ++frame) {
      SurfaceTexture current = OSTREL_GPU_OK(surface.get_current_texture());
      TextureView view = OSTREL_GPU_OK(current.texture().create_view());
      CommandEncoder encoder = OSTREL_GPU_OK(device.create_command_encoder());
      {
        RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
            {"clear", {RenderPassColorAttachment{view, std::nullopt, LoadOp::Clear, {0, 0, 1, 1}}}, {}}));
      }
      OSTREL_GPU_OK(queue.submit(OSTREL_GPU_OK(encoder.finish())));
      OSTREL_GPU_OK(current.present());
    }
    OSTREL_GPU_OK(device.poll(Maintain::wait()));
    // Covers both rounds of frames and the refused requests between them: errors returned as
    // values must not have caused validation messages either.
    EXPECT_EQ(validation_message_count(), messages);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace
}  // namespace gpu::testing
