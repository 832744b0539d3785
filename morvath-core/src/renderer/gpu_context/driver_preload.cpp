#include "morvath/renderer/gpu_context/driver_preload.hpp"

#include "morvath/renderer/gpu_context/context.hpp"

namespace morvath::renderer::gpu_context {
namespace {

// The preload that serves the process; guarded by `preload_mutex`, as are its
// thread's join and its instance once the thread is done.
std::mutex preload_mutex;
DriverPreload* serving = nullptr;

}  // namespace

DriverPreload::DriverPreload() {
  std::lock_guard lock(preload_mutex);
  // The thread must find the environment complete: the main thread reads it
  // all through the window system's start, and a variable the thread added
  // could free the table under it.
  gpu::prepare_driver_environment();
  thread_ = std::thread([this] {
    gpu::Instance instance = create_own_instance(gpu::Backends::primary());
    // The adapter list is made once per instance; a machine without an
    // adapter is reported by the face's own look.
    (void)probe_adapter(instance);
    instance_.emplace(std::move(instance));
  });
  if (serving == nullptr) serving = this;
}

DriverPreload::~DriverPreload() {
  std::lock_guard lock(preload_mutex);
  if (serving == this) serving = nullptr;
  if (thread_.joinable()) thread_.join();
}

std::optional<gpu::Instance> DriverPreload::instance_for(gpu::Backends backends) {
  std::lock_guard lock(preload_mutex);
  if (serving == nullptr) return std::nullopt;
  if (serving->thread_.joinable()) serving->thread_.join();
  if (!serving->instance_ || serving->instance_->backends() != backends) return std::nullopt;
  return serving->instance_;
}

}  // namespace morvath::renderer::gpu_context
