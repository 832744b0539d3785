// Buffers: creation in the memory their usage wants, mapping, and unmapping of
// buffers that were mapped at creation.
#include "gpu/buffer.hpp"

#include <fmt/format.h>

#include <cstring>

#include "base/log.hpp"
#include "gpu/device.hpp"
#include "vulkan_shared.hpp"

namespace gpu {
namespace detail {

// Creates buffers and moves host-written bytes into them, either straight through a mapping or by
// way of a shadow copy. create_buffer picks memory by usage and, for a buffer mapped at creation
// in memory it cannot map, sets up a zeroed shadow that unmap later writes through the queue.
// map_async only validates and files a request with the device, and mapped_range hands out bytes
// only while the state is Mapped. After creation map_mutex guards the mapping state and the
// shadow, queue_mutex is held while the copy is recorded, and lifetime_mutex while a request is
// filed.
BufferImpl::~BufferImpl() {
  if (host) vkUnmapMemory(device->device, memory);
  // The buffer is destroyed before the memory bound to it is freed.
  if (buffer != VK_NULL_HANDLE) vkDestroyBuffer(device->device, buffer, nullptr);
  if (memory != VK_NULL_HANDLE) vkFreeMemory(device->device, memory, nullptr);
}

// Records the copy into the device's pending commands and does not submit them itself. Both
// _locked helpers are called with queue_mutex already held.
base::Result<void, Error> write_buffer_through_queue(DeviceShared& device, const std::shared_ptr<BufferImpl>& buffer,
                                                     std::uint64_t offset, std::span<const std::byte> data) {
  // Vulkan forbids copy regions of zero bytes, so empty data counts as done.
  if (data.empty()) return {};
  std::lock_guard lock(device.queue_mutex);
  VkCommandBuffer commands = OSTREL_TRY(device.pending_locked());
  VkBuffer staging = OSTREL_TRY(device.staging_locked(data));
  full_barrier(commands);
  VkBufferCopy region{0, offset, data.size()};
  vkCmdCopyBuffer(commands, staging, buffer->buffer, 1, &region);
  // The recorded command refers to the buffer, so a reference is kept with the pending work in
  // case the caller drops its own first.
  device.pending_retained.push_back(buffer);
  return {};
}

}  // namespace detail

using detail::BufferImpl;

base::Result<Buffer, Error> Device::create_buffer(const BufferDescriptor& descriptor) const {
  if (descriptor.size > shared_->limits.max_buffer_size) {
    return std::unexpected(
        detail::validation_error(fmt::format("buffer '{}' of {} bytes is larger than the device's maximum of {}",
                                             descriptor.label, descriptor.size, shared_->limits.max_buffer_size)));
  }
  if (descriptor.mapped_at_creation && descriptor.size % 4 != 0) {
    return std::unexpected(
        detail::validation_error(fmt::format("buffer '{}' is mapped at creation but its size {} is not a multiple of 4",
                                             descriptor.label, descriptor.size)));
  }
  bool map_read = contains(descriptor.usage, BufferUsage::MapRead);
  bool map_write = contains(descriptor.usage, BufferUsage::MapWrite);
  // The two modes want different memory below, and a buffer has only one allocation.
  if (map_read && map_write) {
    return std::unexpected(detail::validation_error("a buffer cannot be mapped both for reading and for writing"));
  }

  auto impl = std::make_shared<BufferImpl>();
  impl->device = shared_;
  impl->label = descriptor.label;
  impl->size = descriptor.size;
  impl->usage = descriptor.usage;

  VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  // A request for 0 bytes creates a 4-byte Vulkan buffer, while impl->size stays 0, so range
  // checks still go by the size asked for.
  info.size = std::max<std::uint64_t>(descriptor.size, 4);  // Vulkan has no empty buffers
  info.usage = detail::vk_buffer_usage(descriptor.usage);
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  VkResult result = vkCreateBuffer(shared_->device, &info, nullptr, &impl->buffer);
  if (result != VK_SUCCESS) {
    impl->buffer = VK_NULL_HANDLE;
    return std::unexpected(detail::vk_error(result, "vkCreateBuffer"));
  }
  VkMemoryRequirements requirements;
  vkGetBufferMemoryRequirements(shared_->device, impl->buffer, &requirements);
  // Without a map usage nothing is required and device-local memory is preferred, even for
  // mapped_at_creation; that is when the shadow may be needed. Coherent memory spares the mapped
  // paths explicit flushes, and reading prefers cached memory because uncached host reads are
  // slow.
  VkMemoryPropertyFlags required = 0;
  VkMemoryPropertyFlags preferred = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
  if (map_read) {
    required = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    preferred = VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
  } else if (map_write) {
    required = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    preferred = 0;
  }
  VkMemoryPropertyFlags chosen = 0;
  impl->memory = OSTREL_TRY(shared_->allocate(requirements, required, preferred, &chosen));
  vkBindBufferMemory(shared_->device, impl->buffer, impl->memory, 0);

  constexpr VkMemoryPropertyFlags kHost = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
  // Judged by the memory actually chosen: device-local memory that is also visible and coherent is
  // mapped directly, while purely device-local memory leaves host null. The mapping covers the
  // whole allocation and lasts until the destructor.
  if ((chosen & kHost) == kHost && (map_read || map_write || descriptor.mapped_at_creation)) {
    void* host = nullptr;
    result = vkMapMemory(shared_->device, impl->memory, 0, VK_WHOLE_SIZE, 0, &host);
    if (result != VK_SUCCESS) return std::unexpected(detail::vk_error(result, "vkMapMemory"));
    impl->host = static_cast<std::byte*>(host);
  }
  if (descriptor.mapped_at_creation) {
    if (!impl->host) impl->shadow.assign(descriptor.size, std::byte{0});
    // No lock is taken, because nothing else can reach the buffer yet.
    impl->map_state = BufferImpl::MapState::Mapped;
    impl->map_offset = 0;
    impl->map_size = descriptor.size;
  }
  return Buffer(std::move(impl));
}

base::Result<Buffer, Error> Device::create_buffer_init(const BufferInitDescriptor& descriptor) const {
  // Padded to the copy alignment, as mapped creation needs.
  std::uint64_t size = (descriptor.contents.size() + 3) & ~std::uint64_t{3};
  // Five bytes of contents give a size of (5 + 3) & ~3 = 8. The final true asks for mapping at
  // creation, so the bytes can be written at once, without map_async and without a map usage.
  Buffer buffer = OSTREL_TRY(create_buffer({descriptor.label, size, descriptor.usage, true}));
  std::span<std::byte> range = buffer.mapped_range();
  if (!descriptor.contents.empty()) std::memcpy(range.data(), descriptor.contents.data(), descriptor.contents.size());
  buffer.unmap();
  return buffer;
}

std::uint64_t Buffer::size() const { return impl_->size; }
BufferUsage Buffer::usage() const { return impl_->usage; }

// Errors are stored in the request instead of being returned, so accepted and refused requests
// alike join the device's list with their callback. The submitted counter is read at the moment of
// the call.
void Buffer::map_async(MapMode mode, std::uint64_t offset, std::uint64_t size, MapCallback callback) const {
  detail::PendingMap request{impl_, impl_->device->submitted.load(std::memory_order_acquire), std::move(callback),
                             std::nullopt};
  {
    std::lock_guard lock(impl_->map_mutex);
    BufferUsage needed = mode == MapMode::Read ? BufferUsage::MapRead : BufferUsage::MapWrite;
    if (!contains(impl_->usage, needed)) {
      request.error = Error(ErrorKind::Map,
                            fmt::format("buffer '{}' was not made for mapping in this mode", impl_->label));
    } else if (offset % 8 != 0 || size % 4 != 0 || offset > impl_->size || size > impl_->size - offset) {
      // Also reached for a misaligned offset or size. In a 64-byte buffer 56+8 fits, but 56+12
      // fails because only 8 bytes remain.
      request.error = Error(ErrorKind::Map, fmt::format("map range {}+{} does not fit buffer '{}' of {} bytes", offset,
                                                        size, impl_->label, impl_->size));
    } else if (impl_->map_state != BufferImpl::MapState::Unmapped) {
      request.error = Error(ErrorKind::Map, fmt::format("buffer '{}' is already mapped or being mapped", impl_->label));
    } else {
      // Set under the lock, so a second request made meanwhile gets the error above instead of
      // overwriting the range.
      impl_->map_state = BufferImpl::MapState::Pending;
      impl_->map_offset = offset;
      impl_->map_size = size;
    }
  }
  // map_mutex has been released by now, so the two locks are never held together here.
  std::lock_guard lock(impl_->device->lifetime_mutex);
  impl_->device->maps.push_back(std::move(request));
}

std::span<std::byte> Buffer::mapped_range(std::uint64_t offset, std::uint64_t size) const {
  std::lock_guard lock(impl_->map_mutex);
  if (impl_->map_state != BufferImpl::MapState::Mapped) return {};
  // The window's start is tested first so that the subtractions cannot wrap. With 32 bytes mapped
  // at 16, a request for 24+16 passes (8 against 16), while 40+16 fails (24 against 16).
  if (offset < impl_->map_offset || size > impl_->map_size || offset - impl_->map_offset > impl_->map_size - size) {
    return {};
  }
  std::byte* base = impl_->shadow.empty() ? impl_->host : impl_->shadow.data();
  if (!base) return {};
  // offset counts from the start of the buffer, not of the mapped window. A span into the shadow
  // dies at unmap, which moves that storage away.
  return {base + offset, size};
}

void Buffer::unmap() const {
  std::vector<std::byte> shadow;
  {
    std::lock_guard lock(impl_->map_mutex);
    impl_->map_state = BufferImpl::MapState::Unmapped;
    // Taking the shadow out under the lock lets the queue write run after its release. Directly
    // mapped buffers have no shadow and need no copy, and their Vulkan mapping stays in place.
    shadow = std::move(impl_->shadow);
    impl_->shadow.clear();
  }
  if (!shadow.empty()) {
    // A failure here can only be a lack of memory for the staging copy; the
    // buffer then keeps its zeroed contents, which the log records.
    auto written = detail::write_buffer_through_queue(*impl_->device, impl_, 0, shadow);
    if (!written) base::log::error(detail::kLogTarget, "unmapping '{}': {}", impl_->label, written.error().message);
  }
}

}  // namespace gpu
