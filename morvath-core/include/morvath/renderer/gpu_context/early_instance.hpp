#pragma once
// The GPU instance made on a thread of its own while the window system starts.
// Making the first instance loads the drivers, which on a software device is
// most of what a Vulkan program pays before its first picture; begun before the
// event loop, that loading overlaps the connection to the display and the
// window's creation. The face's create_context then takes the instance instead
// of making one, and the drivers are loaded once: the window system's own query
// of the drivers finds them already in the process.
#include <optional>

#include "gpu/instance.hpp"
#include "gpu/types.hpp"

namespace morvath::renderer::gpu_context {

class EarlyInstance {
public:
  // Starts making the instance of `backends` and asking it for an adapter.
  // One at a time per process; the next create_context on the same back-ends
  // takes it while this lives.
  explicit EarlyInstance(gpu::Backends backends);
  // Waits for the thread; an instance nobody took is released here.
  ~EarlyInstance();
  EarlyInstance(const EarlyInstance&) = delete;
  EarlyInstance& operator=(const EarlyInstance&) = delete;
};

// The instance an EarlyInstance made for exactly these back-ends, once it is
// ready; nothing when none was begun, it was taken, or the back-ends differ.
std::optional<gpu::Instance> take_early_instance(gpu::Backends backends);

}  // namespace morvath::renderer::gpu_context
