#pragma once
// BufferBuilder: packs many small fixed-size records (vertices, indices,
// uniform records) into the bytes of one GPU buffer, each batch starting on the
// builder's alignment, never past its limit.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "gpu/command_encoder.hpp"
#include "gpu/device.hpp"
#include "gpu/staging_belt.hpp"

namespace render::gpu {

// The data would make the buffer larger than its limit.
struct BufferFull {
  bool operator==(const BufferFull&) const = default;
};

struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t size() const { return end - start; }
  bool operator==(const ByteRange&) const = default;
};

class BufferBuilder {
public:
  // `alignment` a power of two, or 0 for none; `limit` the largest size in bytes.
  BufferBuilder(std::uint64_t alignment, std::uint64_t limit)
      : align_mask_(alignment == 0 ? 0 : alignment - 1), limit_(limit) {}

  template <class T>
  base::Result<ByteRange, BufferFull> add(std::span<const T> records) {
    return add_bytes(std::as_bytes(records));
  }
  template <class T>
  base::Result<ByteRange, BufferFull> add(const std::vector<T>& records) {
    return add(std::span<const T>(records));
  }
  // Nothing changes when the bytes do not fit.
  base::Result<ByteRange, BufferFull> add_bytes(std::span<const std::byte> bytes);

  bool empty() const { return bytes_.empty(); }
  const std::vector<std::byte>& bytes() const { return bytes_; }

  // A new buffer holding the bytes.
  base::Result<::gpu::Buffer, ::gpu::Error> finish(const ::gpu::Device& device, const std::string& label,
                                                   ::gpu::BufferUsage usage) &&;
  // Copies the bytes to the start of `buffer` through the belt; nothing when empty.
  base::Result<void, ::gpu::Error> upload(::gpu::StagingBelt& belt, ::gpu::CommandEncoder& encoder,
                                          const ::gpu::Device& device, const ::gpu::Buffer& buffer) &&;

private:
  std::vector<std::byte> bytes_;
  std::uint64_t align_mask_;
  std::uint64_t limit_;
};

}  // namespace render::gpu
