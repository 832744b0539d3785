#pragma once
// Devices and their queue. Both are shared handles that may be used from several
// threads at once; every object they make keeps the device alive.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "gpu/bind_group.hpp"
#include "gpu/buffer.hpp"
#include "gpu/command_encoder.hpp"
#include "gpu/error.hpp"
#include "gpu/instance.hpp"
#include "gpu/limits.hpp"
#include "gpu/pipeline.hpp"
#include "gpu/sampler.hpp"
#include "gpu/shader.hpp"
#include "gpu/texture.hpp"

namespace gpu {

namespace detail {
struct DeviceShared;
struct DeviceOwner;
}  // namespace detail

// How Device::poll waits.
struct Maintain {
  enum class Kind { Poll, Wait, WaitForSubmission } kind = Kind::Poll;
  SubmissionIndex index;
  // The longest a wait lasts; the work may still run when it ends.
  std::chrono::nanoseconds within = std::chrono::nanoseconds::max();

  static Maintain poll() { return {Kind::Poll, {}}; }
  static Maintain wait() { return {Kind::Wait, {}}; }
  static Maintain wait_for(SubmissionIndex index) { return {Kind::WaitForSubmission, index}; }
  // A wait for `index` that gives up after `within`, so that the caller can
  // look at other things between waits.
  static Maintain wait_for_within(SubmissionIndex index, std::chrono::nanoseconds within) {
    return {Kind::WaitForSubmission, index, within};
  }
};

// Writes the pipeline cache of every live device, as destroying the device
// would: for a process that ends without destroying its devices.
void save_pipeline_caches();

class Device {
public:
  Device(std::shared_ptr<detail::DeviceShared> shared, std::shared_ptr<detail::DeviceOwner> owner)
      : shared_(std::move(shared)), owner_(std::move(owner)) {}

  Features features() const;
  const Limits& limits() const;
  Adapter adapter() const;

  base::Result<Buffer, Error> create_buffer(const BufferDescriptor& descriptor) const;
  base::Result<Buffer, Error> create_buffer_init(const BufferInitDescriptor& descriptor) const;
  base::Result<Texture, Error> create_texture(const TextureDescriptor& descriptor) const;
  // A texture filled with `data`, tightly packed rows (no 256-byte padding).
  base::Result<Texture, Error> create_texture_with_data(const Queue& queue, const TextureDescriptor& descriptor,
                                                        std::span<const std::byte> data) const;
  base::Result<Sampler, Error> create_sampler(const SamplerDescriptor& descriptor = {}) const;
  base::Result<BindGroupLayout, Error> create_bind_group_layout(const BindGroupLayoutDescriptor& descriptor) const;
  base::Result<BindGroup, Error> create_bind_group(const BindGroupDescriptor& descriptor) const;
  base::Result<PipelineLayout, Error> create_pipeline_layout(const PipelineLayoutDescriptor& descriptor) const;
  // A compile failure is ErrorKind::ShaderCompile with the compiler's message.
  base::Result<ShaderModule, Error> create_shader_module(const ShaderModuleDescriptor& descriptor) const;
  base::Result<RenderPipeline, Error> create_render_pipeline(const RenderPipelineDescriptor& descriptor) const;
  base::Result<CommandEncoder, Error> create_command_encoder(const std::string& label = {}) const;

  // Runs map callbacks and releases finished work; waits as asked (a wait
  // that passes its `within` is not a failure). True when no submitted work is
  // still running afterwards.
  base::Result<bool, Error> poll(Maintain maintain) const;

  const std::shared_ptr<detail::DeviceShared>& shared() const { return shared_; }

private:
  std::shared_ptr<detail::DeviceShared> shared_;
  std::shared_ptr<detail::DeviceOwner> owner_;
};

class Queue {
public:
  Queue(std::shared_ptr<detail::DeviceShared> shared, std::shared_ptr<detail::DeviceOwner> owner)
      : shared_(std::move(shared)), owner_(std::move(owner)) {}

  // Submits the buffers in order (an empty list only flushes queued writes).
  base::Result<SubmissionIndex, Error> submit(std::vector<CommandBuffer> buffers) const;
  base::Result<SubmissionIndex, Error> submit(CommandBuffer buffer) const;

  // Writes reach the buffer or texture before any later submission's commands.
  base::Result<void, Error> write_buffer(const Buffer& buffer, std::uint64_t offset,
                                         std::span<const std::byte> data) const;
  base::Result<void, Error> write_texture(const ImageCopyTexture& destination, std::span<const std::byte> data,
                                          const ImageDataLayout& layout, const Extent3d& size) const;

  const std::shared_ptr<detail::DeviceShared>& shared() const { return shared_; }

private:
  std::shared_ptr<detail::DeviceShared> shared_;
  std::shared_ptr<detail::DeviceOwner> owner_;
};

}  // namespace gpu
