#pragma once
// The GPU side of a headless frame: a device (with the validation layers when
// they are installed), the engine's GPU backend drawing into an offscreen
// texture with a read-back buffer, and the pixels of the frame it drew.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "gpu/instance.hpp"
#include "render/gpu/backend.hpp"

namespace swfrender {

class GpuFrame {
public:
  // `validate`: with the validation layers when they are installed (off for
  // timing, as the layers add CPU work to every call).
  static base::Result<std::unique_ptr<GpuFrame>, std::string> create(std::uint32_t width, std::uint32_t height,
                                                                     bool validate = true);

  render::RenderBackend& backend() { return *backend_; }
  render::gpu::GpuRenderBackend& gpu_backend() { return *backend_; }
  ::gpu::Device& device() { return *device_; }
  // The last submitted frame as RGBA rows without padding.
  base::Result<std::vector<std::uint8_t>, std::string> read_back();
  std::uint32_t width() const;
  std::uint32_t height() const;
  // Waits until the GPU has finished everything submitted: a process that
  // ends while the driver's threads still run its work can crash in its
  // exit handlers.
  void wait_idle();
  // What the validation layers reported since the device was made.
  std::uint64_t validation_messages() const;
  bool validating() const { return instance_.validation_enabled(); }

private:
  explicit GpuFrame(::gpu::Instance instance) : instance_(std::move(instance)) {}
  ::gpu::Instance instance_;
  std::optional<::gpu::Device> device_;
  std::unique_ptr<render::gpu::GpuRenderBackend> backend_;
  std::uint64_t messages_at_start_ = 0;
};

}  // namespace swfrender
