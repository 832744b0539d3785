#pragma once
// What both GPU faces need before they can draw into the window: an instance
// over a set of back-ends, the certainty that the machine has an adapter at all,
// a surface for the window, an adapter that presents to it, and a device. Each
// failure is mapped onto RendererError: no adapter or no surface means the
// message card, a refused device ends the run.
#include <string>
#include <memory>

#include "base/result.hpp"
#include "gpu/device.hpp"
#include "gpu/instance.hpp"
#include "gpu/limits.hpp"
#include "gpu/surface.hpp"
#include "gpu/types.hpp"
#include "morvath/clock_renderer.hpp"
#include "platform/window.hpp"

namespace morvath::renderer::gpu_context {

// An instance with these back-ends and every other option at its default: the
// running DriverPreload's when it made one over them.
gpu::Instance create_instance(gpu::Backends backends);
// The same, always a new instance of its own.
gpu::Instance create_own_instance(gpu::Backends backends);

// Succeeds when the instance can give any adapter at all; the adapter is released
// at once. No adapter: NoAdapter "Failed to find adapter: {}".
[[nodiscard]] RendererResult<void> probe_adapter(const gpu::Instance& instance);

// A surface for the window, which it keeps alive. Failure: NoAdapter "Failed to
// create surface: {}".
[[nodiscard]] RendererResult<gpu::Surface> create_surface(const gpu::Instance& instance,
                                                          const std::shared_ptr<platform::Window>& window);

// An adapter that can present to the surface. Failure: NoAdapter "Failed to find
// adapter: {}".
[[nodiscard]] RendererResult<gpu::Adapter> request_adapter(const gpu::Instance& instance, const gpu::Surface& surface);

// The per-user folder where both faces keep their compiled shaders and the
// driver's pipeline cache, so that a second start skips their compilation;
// empty when the user has no cache folder.
std::string cache_folder();

struct DeviceAndQueue {
  gpu::Device device;
  gpu::Queue queue;
};

// A device and its queue with no label and no optional features; with a cache
// folder, its compiled shaders and pipelines are kept there. Failure: Other
// "Failed to create device: {}".
[[nodiscard]] RendererResult<DeviceAndQueue> request_device(const gpu::Adapter& adapter,
                                                            const gpu::Limits& required_limits,
                                                            std::string cache_folder = {});

// The instance, the window surface and the adapter that presents to it.
struct GpuContext {
  gpu::Instance instance;
  gpu::Surface surface;
  gpu::Adapter adapter;
};

// The first steps in the order both faces follow: instance, probe, surface,
// compatible adapter. The caller then requests its device and configures the
// surface for its own drawing.
[[nodiscard]] RendererResult<GpuContext> create_context(gpu::Backends backends,
                                                        const std::shared_ptr<platform::Window>& window);

}  // namespace morvath::renderer::gpu_context
