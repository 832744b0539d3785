#pragma once
// Frames shown through the window's own image instead of the swap chain, for
// both faces: on a software driver the swap chain's present sends the whole
// window at every frame, where the window's shared image takes only the areas
// that changed.
#include <cstdint>
#include <memory>

#include "gpu/device.hpp"
#include "gpu/types.hpp"
#include "morvath/renderer/gpu_context/context.hpp"
#include "platform/window.hpp"

namespace render::gpu {
class RenderTarget;
}

namespace morvath::renderer::gpu_context {

// A target of the window's size in `format` that shows its frames in the
// window's shared image, when the adapter is the processor itself, the window's
// X server shares images and the format is one the image takes (Rgba8Unorm or
// Bgra8Unorm); nothing otherwise, and the caller presents through the swap chain.
std::unique_ptr<render::gpu::RenderTarget> window_image_target(const GpuContext& context,
                                                               const std::shared_ptr<platform::Window>& window,
                                                               const gpu::Device& device, gpu::TextureFormat format,
                                                               std::uint32_t width, std::uint32_t height);

// How many rasteriser threads a software driver is to draw with, unless the
// user chose a number (LP_NUM_THREADS): the faces' redraws are small areas,
// which more threads cost more to wake than they save. Called before any
// thread of the process starts, since the driver reads it when it loads.
void choose_software_driver_threads();

}  // namespace morvath::renderer::gpu_context
