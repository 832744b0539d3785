#pragma once
// GPU buffers. A buffer is a shared handle: copies refer to the same buffer, and
// the memory lives until the last handle and the last GPU use are gone.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "base/result.hpp"
#include "gpu/error.hpp"
#include "gpu/types.hpp"

namespace gpu {

namespace detail {
struct BufferImpl;
}

struct BufferDescriptor {
  std::string label;
  std::uint64_t size = 0;
  BufferUsage usage = BufferUsage::None;
  bool mapped_at_creation = false;
};

struct BufferInitDescriptor {
  std::string label;
  std::span<const std::byte> contents;
  BufferUsage usage = BufferUsage::None;
};

using MapCallback = std::function<void(base::Result<void, Error>)>;

class Buffer {
public:
  explicit Buffer(std::shared_ptr<detail::BufferImpl> impl) : impl_(std::move(impl)) {}

  std::uint64_t size() const;
  BufferUsage usage() const;

  // Asks for the range to be mapped once the GPU has finished every submission
  // made so far. The callback runs inside Device::poll.
  void map_async(MapMode mode, std::uint64_t offset, std::uint64_t size, MapCallback callback) const;
  // The bytes of a mapped range (empty when that range is not mapped).
  std::span<std::byte> mapped_range(std::uint64_t offset, std::uint64_t size) const;
  std::span<std::byte> mapped_range() const { return mapped_range(0, size()); }
  void unmap() const;

  bool operator==(const Buffer& other) const { return impl_ == other.impl_; }
  const std::shared_ptr<detail::BufferImpl>& impl() const { return impl_; }

private:
  std::shared_ptr<detail::BufferImpl> impl_;
};

// A range of a buffer as bind groups and passes take it; size 0 means "to the end".
struct BufferBinding {
  Buffer buffer;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

}  // namespace gpu
