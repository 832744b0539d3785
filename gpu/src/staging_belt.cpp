/*
 * Hands out mapped memory for uploads and records the matching buffer copies into the caller's
 * encoder. The caller fills the returned span after the copy is recorded, so it must do so before
 * the commands are submitted. Chunks travel in a circle: write_buffer fills active ones, finish
 * closes them to further writes, and recall returns those no longer referenced to the free list
 * for reuse.
 */
#include "gpu/staging_belt.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

#include "gpu/device.hpp"
#include "vulkan_shared.hpp"

namespace gpu {

struct StagingBelt::Chunk {
  Buffer buffer;
  std::uint64_t used = 0;
};

StagingBelt::StagingBelt(std::uint64_t chunk_size) : chunk_size_(std::max<std::uint64_t>(chunk_size, 256)) {}
StagingBelt::StagingBelt(StagingBelt&&) noexcept = default;
StagingBelt& StagingBelt::operator=(StagingBelt&&) noexcept = default;
StagingBelt::~StagingBelt() = default;

base::Result<std::span<std::byte>, Error> StagingBelt::write_buffer(CommandEncoder& encoder, const Buffer& target,
                                                                    std::uint64_t offset, std::uint64_t size,
                                                                    const Device& device) {
  if (size == 0 || size % 4 != 0) {
    return std::unexpected(detail::validation_error(
        fmt::format("staging writes need a size that is a non-zero multiple of 4, not {}", size)));
  }
  constexpr std::uint64_t kAlignment = 8;
  auto fits = [&](const std::shared_ptr<Chunk>& chunk) {
    // Rounds up to the next multiple of 8: after 12 used bytes the next write starts at 16.
    // Testing start first keeps the subtraction below from wrapping around.
    std::uint64_t start = (chunk->used + kAlignment - 1) / kAlignment * kAlignment;
    return start <= chunk->buffer.size() && size <= chunk->buffer.size() - start;
  };
  auto active = std::find_if(active_.begin(), active_.end(), fits);
  std::shared_ptr<Chunk> chunk;
  if (active != active_.end()) {
    chunk = *active;
  } else {
    auto free = std::find_if(free_.begin(), free_.end(),
                             [&](const std::shared_ptr<Chunk>& candidate) { return candidate->buffer.size() >= size; });
    if (free != free_.end()) {
      chunk = *free;
      free_.erase(free);
    } else {
      // A write larger than the usual chunk gets a chunk of its own size, rounded up to 8: 1000
      // bytes with a chunk size of 256 give 1000, and 1004 give 1008.
      std::uint64_t chunk_size = std::max(chunk_size_, (size + kAlignment - 1) / kAlignment * kAlignment);
      Buffer buffer = OSTREL_TRY(device.create_buffer(
          {"staging belt chunk", chunk_size, BufferUsage::MapWrite | BufferUsage::CopySrc, false}));
      if (!buffer.impl()->host) {
        return std::unexpected(Error(ErrorKind::OutOfMemory, "a staging chunk could not be mapped"));
      }
      chunk = std::make_shared<Chunk>(Chunk{std::move(buffer), 0});
    }
    chunk->used = 0;
    active_.push_back(chunk);
  }
  std::uint64_t start = (chunk->used + kAlignment - 1) / kAlignment * kAlignment;
  OSTREL_TRY(encoder.copy_buffer_to_buffer(chunk->buffer, start, target, offset, size));
  // Advanced only after the copy was recorded, so a refused copy leaves the range available to the
  // next write.
  chunk->used = start + size;
  return std::span<std::byte>(chunk->buffer.impl()->host + start, size);
}

void StagingBelt::finish() {
  std::move(active_.begin(), active_.end(), std::back_inserter(closed_));
  active_.clear();
}

void StagingBelt::recall() {
  // A chunk is free again when no command buffer or submission still holds its
  // buffer: submissions release what they retain once the GPU has finished them.
  auto in_use = [](const std::shared_ptr<Chunk>& chunk) { return chunk->buffer.impl().use_count() > 1; };
  // Chunks still in use move to the front in their old order; split marks the first reusable one.
  auto split = std::stable_partition(closed_.begin(), closed_.end(), in_use);
  // use_count() is a relaxed read, so the fence orders the last holder's work on another thread
  // before this memory is written again.
  std::atomic_thread_fence(std::memory_order_acquire);
  std::move(split, closed_.end(), std::back_inserter(free_));
  closed_.erase(split, closed_.end());
}

std::size_t StagingBelt::chunk_count() const { return active_.size() + closed_.size() + free_.size(); }

}  // namespace gpu
