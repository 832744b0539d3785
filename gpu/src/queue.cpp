// The queue: submissions, and writes that reach buffers and textures ahead of
// the next submission.
#include <fmt/format.h>

#include "command_internal.hpp"
#include "gpu/device.hpp"
#include "vulkan_shared.hpp"

namespace gpu {

// Takes finished command buffers and CPU-side data and turns them into work for the device's
// queue. submit() runs in two passes: it first takes the implementation out of each buffer and
// checks it, then builds the submissions, so nothing reaches submit_locked() unless the whole list
// passed. The write methods check usage and range before they record anything. write_texture()
// records into the pending command buffer under the same mutex that submit() holds, so the two
// cannot interleave.
base::Result<SubmissionIndex, Error> Queue::submit(std::vector<CommandBuffer> buffers) const {
  std::vector<detail::DeviceShared::Submission> submissions;
  std::vector<std::shared_ptr<detail::CommandBufferImpl>> owned;
  for (CommandBuffer& buffer : buffers) {
    std::shared_ptr<detail::CommandBufferImpl> impl = buffer.release();
    if (!impl) return std::unexpected(detail::validation_error("a command buffer was submitted twice"));
    if (impl->device != shared_) {
      return std::unexpected(detail::validation_error("a command buffer of another device was submitted"));
    }
    owned.push_back(std::move(impl));
  }
  for (auto& impl : owned) {
    submissions.push_back({impl->commands, impl->pool, std::move(impl->retained)});
    impl->pool = VK_NULL_HANDLE;  // now owned by the submission
  }
  std::uint64_t index = 0;
  {
    std::lock_guard lock(shared_->queue_mutex);
    index = OSTREL_TRY(shared_->submit_locked(std::move(submissions), VK_NULL_HANDLE));
  }
  shared_->maintain();
  return SubmissionIndex{index};
}

// Moves the buffer into a one-element vector for the overload above; a braced initializer list
// would copy it instead of moving it.
base::Result<SubmissionIndex, Error> Queue::submit(CommandBuffer buffer) const {
  std::vector<CommandBuffer> buffers;
  buffers.push_back(std::move(buffer));
  return submit(std::move(buffers));
}

base::Result<void, Error> Queue::write_buffer(const Buffer& buffer, std::uint64_t offset,
                                              std::span<const std::byte> data) const {
  const auto& impl = buffer.impl();
  if (!contains(impl->usage, BufferUsage::CopyDst)) {
    return std::unexpected(
        detail::validation_error(fmt::format("buffer '{}' was not made with the copy-destination usage", impl->label)));
  }
  if (offset % kCopyBufferAlignment != 0 || data.size() % kCopyBufferAlignment != 0) {
    return std::unexpected(detail::validation_error(fmt::format(
        "buffer writes need offsets and sizes in multiples of 4 (offset {}, size {})", offset, data.size())));
  }
  // The offset is tested first so that the subtraction cannot wrap. For a buffer of 64 bytes and
  // an offset of 60, 4 bytes remain and a write of 8 is refused.
  if (offset > impl->size || data.size() > impl->size - offset) {
    return std::unexpected(
        detail::validation_error(fmt::format("a write of {} bytes at {} does not fit buffer '{}' of {} bytes",
                                             data.size(), offset, impl->label, impl->size)));
  }
  return detail::write_buffer_through_queue(*shared_, impl, offset, data);
}

base::Result<void, Error> Queue::write_texture(const ImageCopyTexture& destination, std::span<const std::byte> data,
                                               const ImageDataLayout& layout, const Extent3d& size) const {
  const auto& texture = destination.texture.impl();
  if (!contains(texture->usage, TextureUsage::CopyDst)) {
    return std::unexpected(detail::validation_error(
        fmt::format("texture '{}' was not made with the copy-destination usage", texture->label)));
  }
  // Only the bytes the copy reads are staged, so the staged region starts at 0.
  ImageDataLayout staged = layout;
  staged.offset = 0;
  if (layout.offset > data.size()) {
    return std::unexpected(detail::validation_error("the data offset lies past the end of the data"));
  }
  // With 1024 bytes of data and a layout offset of 256, the region is checked against the
  // remaining 768 bytes and the same 768 are staged.
  std::span<const std::byte> from_offset = data.subspan(layout.offset);
  VkBufferImageCopy region = OSTREL_TRY(
      detail::buffer_image_region(*texture, destination, staged, size, from_offset.size(), false));
  // An empty extent succeeds without staging anything, but only after the usage, offset and region
  // checks have passed.
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return {};
  // Held until the return: the pending command buffer, the staging space and the retained list are
  // all used under this lock.
  std::lock_guard lock(shared_->queue_mutex);
  VkCommandBuffer commands = OSTREL_TRY(shared_->pending_locked());
  VkBuffer staging = OSTREL_TRY(shared_->staging_locked(from_offset));
  detail::record_buffer_to_texture(commands, staging, *texture, region);
  // Keeps the texture alive after this call, since the copy has only been recorded so far.
  shared_->pending_retained.push_back(texture);
  return {};
}

}  // namespace gpu
