#pragma once
// Shared byte buffers for data that arrives a little at a time (a net stream being
// downloaded): the stream appends, readers parse, decoders take chunks.
//
// Buffer     a shared handle to one growable byte array behind a reader-writer
//            lock. Bytes are only ever appended, so a range once valid stays
//            valid.
// Slice      a Buffer and a byte range of it; copies no bytes.
// SliceRef   a slice's bytes under a held read lock. Appends to the buffer wait
//            until it is dropped, so a thread must drop its own SliceRef
//            before it appends to the same buffer (or it deadlocks).
// Substream  a Buffer and a shared, separately locked list of chunk ranges of
//            it, in the order they were added (audio or video frames).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace kestrune {

class Slice;

class Buffer {
public:
  // A new, empty buffer.
  Buffer();

  std::size_t len() const;
  // Room for `additional` more bytes.
  void reserve(std::size_t additional);
  // Appends all of `bytes` and leaves it empty, its storage kept for reuse.
  void append(std::vector<std::uint8_t>& bytes);
  // A slice from 0 to the current length.
  Slice to_full_slice() const;

  // The same shared allocation (not equal contents).
  bool same_buffer(const Buffer& other) const { return inner_ == other.inner_; }

private:
  friend class Slice;
  friend class SliceRef;
  struct Inner {
    mutable std::shared_mutex lock;
    std::vector<std::uint8_t> bytes;
  };
  std::shared_ptr<Inner> inner_;
};

// A slice's bytes, read-locked while this lives.
class SliceRef {
public:
  std::span<const std::uint8_t> as_bytes() const { return bytes_; }

private:
  friend class Slice;
  SliceRef(Buffer buffer, std::shared_lock<std::shared_mutex> lock, std::span<const std::uint8_t> bytes)
      : buffer_(std::move(buffer)), lock_(std::move(lock)), bytes_(bytes) {}

  // Keeps the locked array alive even when every other holder is gone; the
  // lock is released before it (members are destroyed in reverse order).
  Buffer buffer_;
  std::shared_lock<std::shared_mutex> lock_;
  std::span<const std::uint8_t> bytes_;
};

class Slice {
public:
  // An empty slice (0 to 0) of `buffer`.
  explicit Slice(Buffer buffer) : buffer_(std::move(buffer)) {}
  // `start` ≤ `end`; the range must lie inside the buffer when data() is
  // taken (a range outside it is a broken invariant).
  Slice(Buffer buffer, std::size_t start, std::size_t end);

  const Buffer& buffer() const { return buffer_; }
  std::size_t start() const { return start_; }
  std::size_t end() const { return end_; }
  std::size_t len() const { return end_ - start_; }
  bool empty() const { return start_ == end_; }

  // The slice's bytes under the buffer's read lock.
  SliceRef data() const;

  // For a view taken from this slice's bytes (through data()): the slice of the
  // same buffer from the view's first byte for the view's length. A view whose
  // first byte lies outside this slice gives an empty slice. Only the view's
  // start is tested.
  Slice to_subslice(std::span<const std::uint8_t> view) const;

private:
  Buffer buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

struct SubstreamError {
  std::string_view message() const { return "Attempted to add substream chunk from a foreign buffer"; }
  friend bool operator==(const SubstreamError&, const SubstreamError&) = default;
};

class Substream {
public:
  // A substream over `buffer` with no chunks.
  explicit Substream(Buffer buffer);

  const Buffer& buffer() const { return buffer_; }

  // Adds the slice's range as the last chunk. A slice of another buffer adds
  // nothing and fails.
  [[nodiscard]] base::Result<void, SubstreamError> append(Slice slice);
  // The last chunk as a slice of the buffer, or none when there are no chunks.
  std::optional<Slice> last_chunk() const;
  // How many chunks were added (a reader takes the ones it has not seen).
  std::size_t chunk_count() const;

private:
  struct Range {
    std::size_t start;
    std::size_t end;
  };
  struct Chunks {
    mutable std::shared_mutex lock;
    std::vector<Range> ranges;
  };
  Buffer buffer_;
  std::shared_ptr<Chunks> chunks_;
};

}  // namespace kestrune
