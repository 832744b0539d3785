/*
 * Gathers byte blocks at aligned offsets in one growing array, then turns that array into a new
 * buffer or copies it into an existing one through a staging belt; either step ends the builder's
 * use.
 */
#include "render/gpu/buffer_builder.hpp"

#include <cstring>

namespace render::gpu {

base::Result<ByteRange, BufferFull> BufferBuilder::add_bytes(std::span<const std::byte> bytes) {
  const std::uint64_t length = bytes_.size();
  // Rounds up to the next multiple of align_mask_ + 1, which must be a power of two: with a mask
  // of 255, a length of 10 gives 256.
  const std::uint64_t offset = length == 0 ? 0 : (length + align_mask_) & ~align_mask_;
  // Subtracting only once offset is known to be within the limit keeps the test from wrapping. A
  // refused block leaves the array unchanged.
  if (offset > limit_ || bytes.size() > limit_ - offset) return std::unexpected(BufferFull{});
  bytes_.resize(offset, std::byte{0});
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return ByteRange{offset, offset + bytes.size()};
}

base::Result<::gpu::Buffer, ::gpu::Error> BufferBuilder::finish(const ::gpu::Device& device, const std::string& label,
                                                                ::gpu::BufferUsage usage) && {
  return device.create_buffer_init({label, bytes_, usage});
}

base::Result<void, ::gpu::Error> BufferBuilder::upload(::gpu::StagingBelt& belt, ::gpu::CommandEncoder& encoder,
                                                       const ::gpu::Device& device, const ::gpu::Buffer& buffer) && {
  if (bytes_.empty()) return {};
  // Copies move whole words.
  const std::uint64_t size = (bytes_.size() + 3) & ~std::uint64_t{3};
  std::span<std::byte> room = OSTREL_TRY(belt.write_buffer(encoder, buffer, 0, size, device));
  std::memcpy(room.data(), bytes_.data(), bytes_.size());
  // With 5 bytes gathered, 8 are copied and the last 3 are zeroed here, so no stale staging memory
  // reaches the buffer.
  std::memset(room.data() + bytes_.size(), 0, size - bytes_.size());
  return {};
}

}  // namespace render::gpu
