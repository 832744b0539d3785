#include "morvath/renderer/gpu_context/driver_preload.hpp"

#include "morvath/renderer/gpu_context/context.hpp"

namespace morvath::renderer::gpu_context {

DriverPreload::DriverPreload()
    : thread_([this] { instance_.emplace(create_instance(gpu::Backends::primary())); }) {}

DriverPreload::~DriverPreload() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace morvath::renderer::gpu_context
