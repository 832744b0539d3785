#pragma once
// The GPU drivers loaded on a thread of their own while the window system
// starts. Loading and relocating the drivers' libraries (a compiler among them
// for a software driver) takes tens of milliseconds of one core, and making the
// window spends about as long waiting for the X server; without this, the
// window's creation loads them itself. The thread makes an instance and lists
// its adapters (for a software driver, setting up its compiler), and the faces
// take that instance (create_instance) instead of making their own: the
// process's start then pays for one instance and one adapter list, off the
// main thread.
#include <mutex>
#include <optional>
#include <thread>

#include "gpu/instance.hpp"

namespace morvath::renderer::gpu_context {

class DriverPreload {
public:
  // Starts loading at once. One preload at a time serves the process.
  DriverPreload();
  // Waits for the thread, then lets its instance go (faces that took it keep it).
  ~DriverPreload();
  DriverPreload(const DriverPreload&) = delete;
  DriverPreload& operator=(const DriverPreload&) = delete;

  // The running preload's instance when it was made over `backends`, once
  // the thread is done; nothing without a preload or for other back-ends.
  static std::optional<gpu::Instance> instance_for(gpu::Backends backends);

private:
  std::optional<gpu::Instance> instance_;
  std::thread thread_;
};

}  // namespace morvath::renderer::gpu_context
