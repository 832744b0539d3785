#pragma once
// The GPU steps of the SWF face's set-up: a context on a set of back-ends, the
// device, and the engine's GPU render backend on the window. They sit behind
// this interface so that the set-up's order and error mapping can be driven
// without the machine's adapters.
#include <cstdint>
#include <memory>
#include <string>

#include "gpu/types.hpp"
#include "morvath/error.hpp"
#include "morvath/renderer_error.hpp"
#include "platform/window.hpp"
#include "render/backend.hpp"

namespace morvath::renderer::swf {

// Samples per pixel of the face at the default quality when the device is the
// processor itself (a software driver: virtual machines, remote desktops),
// where every sample of every drawn pixel is the machine's own time. Four, as
// on a GPU: one sample costs less while the clock runs, but the hands' edges
// are stairs and the minute hand's jump a whole pixel as it creeps; the
// software driver offers no count between (two falls back to one).
inline constexpr std::uint32_t kCpuDeviceSamples = 4;

// One GPU context (instance, window surface, adapter) and, once requested, its device.
class SwfGpuContext {
public:
  virtual ~SwfGpuContext() = default;
  // The device and queue with the adapter's own limits and no optional features.
  // Failure: Other "Failed to create device: {}".
  [[nodiscard]] virtual RendererResult<void> request_device() = 0;
  // The engine's render backend drawing into the window surface at this size,
  // at kCpuDeviceSamples on a CPU device; there, on an X server that shares
  // images, the frames go into the window's shared image area by area instead
  // of the swap chain. Failure: the engine's own text. Only after
  // request_device succeeded.
  [[nodiscard]] virtual Result<std::unique_ptr<render::RenderBackend>> create_backend(std::uint32_t width,
                                                                                      std::uint32_t height) = 0;
};

class GpuContextFactory {
public:
  virtual ~GpuContextFactory() = default;
  // Instance, adapter probe, window surface and an adapter that presents to it.
  // No adapter or no surface: NoAdapter with the GPU layer's text.
  [[nodiscard]] virtual RendererResult<std::unique_ptr<SwfGpuContext>> create_context(
      gpu::Backends backends, const std::shared_ptr<platform::Window>& window) = 0;
};

// The machine's GPU and the window's surface.
GpuContextFactory& window_gpu();

}  // namespace morvath::renderer::swf
