/*
 * Sets up offscreen GPU drawing and copies the finished frame back to memory. Creation goes from
 * instance to adapter, device, shared descriptors, target texture and backend, each step needing
 * the ones before it, and the first failure ends it with a message saying which step failed. Size
 * queries and read-back go through the backend's target, so they rely on a creation that
 * succeeded.
 */
#include "gpu_frame.hpp"

#include "render/gpu/descriptors.hpp"
#include "render/gpu/target.hpp"
#include "render/gpu/utils.hpp"

namespace swfrender {

// The constructor is private, so the object is made with new and owned at once; an early error
// return then destroys whatever was built so far.
base::Result<std::unique_ptr<GpuFrame>, std::string> GpuFrame::create(std::uint32_t width, std::uint32_t height,
                                                                      bool validate) {
  std::unique_ptr<GpuFrame> frame(new GpuFrame(::gpu::Instance(
      {::gpu::Backends::all(), validate ? ::gpu::InstanceFlags::Validation : ::gpu::InstanceFlags::None})));
  // The count is not per frame object, so its value is kept as a baseline. Taking it before the
  // adapter and device requests means messages from those steps are included.
  frame->messages_at_start_ = ::gpu::validation_message_count();
  auto adapter = frame->instance_.request_adapter();
  if (!adapter) return std::unexpected("no GPU adapter: " + adapter.error().message);
  auto device = adapter->request_device({"swfrender", ::gpu::Features::None, adapter->limits()});
  if (!device) return std::unexpected("no GPU device: " + device.error().message);
  frame->device_.emplace(device->first);
  auto descriptors = render::gpu::Descriptors::create(*adapter, device->first, device->second);
  if (!descriptors) return std::unexpected("the GPU backend's shared objects: " + descriptors.error().message);
  auto target = render::gpu::TextureTarget::create(device->first, width, height, ::gpu::TextureFormat::Rgba8Unorm,
                                                   true);
  if (!target) return std::unexpected("the frame's texture: " + target.error().message);
  auto backend = render::gpu::GpuRenderBackend::create(
      *descriptors, std::make_unique<render::gpu::TextureTarget>(std::move(*target)));
  if (!backend) return std::unexpected("the GPU backend: " + backend.error());
  frame->backend_ = std::move(*backend);
  return frame;
}

std::uint32_t GpuFrame::width() const { return backend_->target().width(); }
std::uint32_t GpuFrame::height() const { return backend_->target().height(); }

// Blocks until the device's submitted work is done, and does nothing if there is no device.
void GpuFrame::wait_idle() {
  if (device_) (void)device_->poll(::gpu::Maintain::wait());
}

std::uint64_t GpuFrame::validation_messages() const { return ::gpu::validation_message_count() - messages_at_start_; }

// Fails with a message if the target is not a texture target or has no buffer to copy through.
base::Result<std::vector<std::uint8_t>, std::string> GpuFrame::read_back() {
  auto* target = dynamic_cast<render::gpu::TextureTarget*>(&backend_->target());
  if (!target || !target->buffer()) return std::unexpected(std::string("the frame's texture has no read-back buffer"));
  const auto [buffer, dimensions] = target->buffer()->get();
  std::vector<std::uint8_t> rgba;
  const std::size_t row = dimensions.unpadded_bytes_per_row;
  auto read = render::gpu::utils::read_buffer(
      *device_, buffer, dimensions, std::nullopt, [&](std::span<const std::uint8_t> bytes, std::uint32_t padded) {
        // Rows in the buffer start padded bytes apart but only the first row bytes are pixels.
        // With 2200 used of 2304, the second row is bytes 2304 to 4503. The size check stops
        // before a row that would run past the mapped bytes.
        for (std::size_t y = 0; y < dimensions.height && (y * padded + row) <= bytes.size(); ++y)
          rgba.insert(rgba.end(), bytes.begin() + y * padded, bytes.begin() + y * padded + row);
      });
  if (!read) return std::unexpected("reading the frame back: " + read.error().message);
  return rgba;
}

}  // namespace swfrender
