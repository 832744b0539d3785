#pragma once
// The GPU drivers loaded on a thread of their own while the window system
// starts. Loading and relocating the drivers' libraries (a compiler among them
// for a software driver) takes tens of milliseconds of one core, and making the
// window spends about as long waiting for the X server; without this, the
// window's creation loads them itself. An instance made on the thread keeps
// them loaded, so the face's own instance finds them in place.
#include <optional>
#include <thread>

#include "gpu/instance.hpp"

namespace morvath::renderer::gpu_context {

class DriverPreload {
public:
  // Starts loading at once.
  DriverPreload();
  // Waits for the thread, then lets its instance go.
  ~DriverPreload();
  DriverPreload(const DriverPreload&) = delete;
  DriverPreload& operator=(const DriverPreload&) = delete;

private:
  std::optional<gpu::Instance> instance_;
  std::thread thread_;
};

}  // namespace morvath::renderer::gpu_context
