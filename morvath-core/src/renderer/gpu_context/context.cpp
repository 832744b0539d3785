/*
 * Builds the GPU objects for a window in the order they depend on each other: instance, surface,
 * adapter. create_context runs these steps and stops at the first failure, which is passed on as a
 * RendererError. The device and its queue are not part of it; request_device makes them from an
 * adapter in a separate step.
 */
#include "morvath/renderer/gpu_context/context.hpp"

#include "gpu/disk_cache.hpp"
#include "morvath/renderer/gpu_context/driver_preload.hpp"

namespace morvath::renderer::gpu_context {

std::string cache_folder() { return gpu::user_cache_folder("ostrel"); }

gpu::Instance create_own_instance(gpu::Backends backends) {
  gpu::InstanceDescriptor descriptor;
  descriptor.backends = backends;
  return gpu::Instance(descriptor);
}

gpu::Instance create_instance(gpu::Backends backends) {
  // An instance prepared earlier for these backends is taken over if there is one; otherwise a new
  // one is created on the spot.
  if (auto preloaded = DriverPreload::instance_for(backends)) return std::move(*preloaded);
  return create_own_instance(backends);
}

RendererResult<void> probe_adapter(const gpu::Instance& instance) {
  // Default power preference, no forced fallback, no surface: any adapter will do.
  auto adapter = instance.request_adapter(gpu::RequestAdapterOptions{});
  // Only the presence of an adapter matters here; the one found is released on return.
  if (!adapter)
    return std::unexpected(
        RendererError::from_gpu(RendererError::Kind::NoAdapter, "Failed to find adapter", adapter.error()));
  return {};
}

RendererResult<gpu::Surface> create_surface(const gpu::Instance& instance,
                                            const std::shared_ptr<platform::Window>& window) {
  // A null window is not dereferenced; the surface call then gets a null handle and decides the
  // outcome.
  SDL_Window* toolkit_window = window ? window->sdl_window() : nullptr;
  auto surface = instance.create_surface(toolkit_window, window);
  if (!surface) {
    // A surface failure has the same kind as a missing adapter, so only the message tells the two
    // apart.
    return std::unexpected(
        RendererError::from_gpu(RendererError::Kind::NoAdapter, "Failed to create surface", surface.error()));
  }
  return std::move(*surface);
}

RendererResult<gpu::Adapter> request_adapter(const gpu::Instance& instance, const gpu::Surface& surface) {
  gpu::RequestAdapterOptions options;
  // Limits the choice to adapters that can present to this surface, so the result may differ from
  // the adapter found by the probe. The surface must stay alive during the request, as only its
  // address is passed.
  options.compatible_surface = &surface;
  auto adapter = instance.request_adapter(options);
  if (!adapter)
    return std::unexpected(
        RendererError::from_gpu(RendererError::Kind::NoAdapter, "Failed to find adapter", adapter.error()));
  return std::move(*adapter);
}

RendererResult<DeviceAndQueue> request_device(const gpu::Adapter& adapter, const gpu::Limits& required_limits,
                                              std::string cache_folder) {
  // The limits are demands: an adapter that cannot meet them gives an error, reported as Other and
  // not as NoAdapter.
  auto device = adapter.request_device({"", gpu::Features::None, required_limits, std::move(cache_folder)});
  if (!device)
    return std::unexpected(
        RendererError::from_gpu(RendererError::Kind::Other, "Failed to create device", device.error()));
  return DeviceAndQueue{std::move(device->first), std::move(device->second)};
}

RendererResult<GpuContext> create_context(gpu::Backends backends, const std::shared_ptr<platform::Window>& window) {
  gpu::Instance instance = create_instance(backends);
  // A machine without any adapter fails before a surface is made on its window.
  OSTREL_TRY(probe_adapter(instance));
  // The surface comes before the final adapter because request_adapter selects by it.
  gpu::Surface surface = OSTREL_TRY(create_surface(instance, window));
  gpu::Adapter adapter = OSTREL_TRY(request_adapter(instance, surface));
  return GpuContext{std::move(instance), std::move(surface), std::move(adapter)};
}

}  // namespace morvath::renderer::gpu_context
