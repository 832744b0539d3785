/*
 * Holds a growing byte buffer behind a reader-writer lock, together with ranges that refer to it
 * by offset. A Slice stores offsets rather than pointers, so it survives the reallocation an
 * append may cause. Bytes are reached through Slice::data, which checks the range and hands out a
 * view that carries the lock. A Substream collects ranges of a single buffer under a lock of its
 * own.
 */
#include "common/shared_buffer.hpp"

#include <functional>
#include <mutex>

#include "base/fatal.hpp"

namespace kestrune {

Buffer::Buffer() : inner_(std::make_shared<Inner>()) {}

std::size_t Buffer::len() const {
  std::shared_lock lock(inner_->lock);
  return inner_->bytes.size();
}

void Buffer::reserve(std::size_t additional) {
  std::unique_lock lock(inner_->lock);
  inner_->bytes.reserve(inner_->bytes.size() + additional);
}

void Buffer::append(std::vector<std::uint8_t>& bytes) {
  {
    std::unique_lock lock(inner_->lock);
    inner_->bytes.insert(inner_->bytes.end(), bytes.begin(), bytes.end());
  }
  bytes.clear();
}

Slice Buffer::to_full_slice() const { return Slice(*this, 0, len()); }

// Only the order is checked here; the end is compared with the buffer's size when data() is
// called.
Slice::Slice(Buffer buffer, std::size_t start, std::size_t end) : buffer_(std::move(buffer)), start_(start), end_(end) {
  if (start > end) base::fatal("slice starts after its end");
}

SliceRef Slice::data() const {
  std::shared_lock lock(buffer_.inner_->lock);
  const std::vector<std::uint8_t>& bytes = buffer_.inner_->bytes;
  if (end_ > bytes.size()) base::fatal("slice range lies outside its buffer");
  std::span<const std::uint8_t> range(bytes.data() + start_, end_ - start_);
  // The shared lock moves into the result, because an append could reallocate the bytes and leave
  // the span dangling.
  return SliceRef(buffer_, std::move(lock), range);
}

Slice Slice::to_subslice(std::span<const std::uint8_t> view) const {
  std::shared_lock lock(buffer_.inner_->lock);
  // Addresses compared as numbers: the view may come from anywhere.
  const auto base = reinterpret_cast<std::uintptr_t>(buffer_.inner_->bytes.data());
  const auto first = reinterpret_cast<std::uintptr_t>(view.data());
  if (first >= base + start_ && first < base + end_) {
    // Counted from the buffer's first byte, not from this slice's start, as slice ranges are.
    const std::size_t start = first - base;
    return Slice(buffer_, start, start + view.size());
  }
  return Slice(buffer_);
}

Substream::Substream(Buffer buffer) : buffer_(std::move(buffer)), chunks_(std::make_shared<Chunks>()) {}

base::Result<void, SubstreamError> Substream::append(Slice slice) {
  // Only offsets are stored below, and they would mean other bytes in another buffer.
  if (!slice.buffer().same_buffer(buffer_)) return std::unexpected(SubstreamError{});
  std::unique_lock lock(chunks_->lock);
  chunks_->ranges.push_back({slice.start(), slice.end()});
  return {};
}

std::size_t Substream::chunk_count() const {
  std::shared_lock lock(chunks_->lock);
  return chunks_->ranges.size();
}

std::optional<Slice> Substream::last_chunk() const {
  std::shared_lock lock(chunks_->lock);
  if (chunks_->ranges.empty()) return std::nullopt;
  const Range& last = chunks_->ranges.back();
  return Slice(buffer_, last.start, last.end);
}

}  // namespace kestrune
