/*
 * Checks a byte buffer shared between its copies, the slices that name ranges of it, and the views
 * that give access to the bytes. A slice stores offsets, and appends add only at the end, so an
 * old slice goes on naming the same bytes. Reading goes through the SliceRef that data() returns,
 * which holds a read lock; an append waits for it, so a thread must drop its own SliceRef before
 * it appends. A Substream gathers slices of one buffer as chunks, in the order they were added.
 */
#include "common/shared_buffer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/testing/fatal.hpp"

namespace kestrune {
namespace {

// Each byte holds its own offset plus first, modulo 256, so a wrong range shows in the values read
// back.
std::vector<std::uint8_t> iota_bytes(std::size_t count, std::uint8_t first = 0) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

// Copies the bytes out while ref holds the lock. The lock is gone on return, so a test can append
// straight afterwards.
std::vector<std::uint8_t> bytes_of(const Slice& slice) {
  SliceRef ref = slice.data();
  return {ref.as_bytes().begin(), ref.as_bytes().end()};
}

TEST(SharedBuffer, FullSliceGrowsWithAppendsAndOldSlicesKeepTheirRange) {
  Buffer buffer;
  // A full slice fixes its end when it is taken. This one must stay empty after the appends below.
  Slice empty = buffer.to_full_slice();
  EXPECT_EQ(empty.start(), 0u);
  EXPECT_EQ(empty.end(), 0u);
  EXPECT_TRUE(bytes_of(empty).empty());

  std::vector<std::uint8_t> incoming = iota_bytes(10);
  // The spare room makes the capacity check below telling: an append that took over the caller's
  // storage would not give it back.
  incoming.reserve(64);
  const std::size_t capacity = incoming.capacity();
  buffer.append(incoming);
  // The caller's array comes back empty with its storage, ready for reuse.
  EXPECT_TRUE(incoming.empty());
  EXPECT_EQ(incoming.capacity(), capacity);

  Slice ten = buffer.to_full_slice();
  EXPECT_EQ(ten.start(), 0u);
  EXPECT_EQ(ten.end(), 10u);
  EXPECT_EQ(buffer.len(), 10u);

  incoming = iota_bytes(5, 100);
  buffer.append(incoming);
  EXPECT_EQ(buffer.len(), 15u);
  EXPECT_EQ(bytes_of(ten), iota_bytes(10));
  EXPECT_TRUE(bytes_of(empty).empty());
  // The second batch runs from 100 to 104, so its last value ends the buffer.
  EXPECT_EQ(bytes_of(buffer.to_full_slice()).back(), 104);
}

TEST(SharedBuffer, CopiesShareTheSameBytes) {
  Buffer buffer;
  Buffer copy = buffer;
  std::vector<std::uint8_t> bytes = iota_bytes(3);
  // The bytes go in through the copy and are counted through the original.
  copy.append(bytes);
  EXPECT_EQ(buffer.len(), 3u);
  EXPECT_TRUE(buffer.same_buffer(copy));
  EXPECT_FALSE(buffer.same_buffer(Buffer()));
}

TEST(SharedBuffer, SubsliceOfAViewFromTheSlice) {
  Buffer buffer;
  std::vector<std::uint8_t> bytes = iota_bytes(10);
  buffer.append(bytes);
  Slice slice(buffer, 2, 8);

  // The lambda ends the life of ref, and so its read lock, before the result is used. The returned
  // slice holds offsets, not a pointer into the view: 2 + 1 gives start 3, and two bytes give end
  // 5.
  Slice sub = [&] {
    SliceRef ref = slice.data();
    // Buffer bytes 3 to 5: slice offsets 1 to 3.
    return slice.to_subslice(ref.as_bytes().subspan(1, 2));
  }();
  EXPECT_EQ(sub.start(), 3u);
  EXPECT_EQ(sub.end(), 5u);
  EXPECT_EQ(bytes_of(sub), (std::vector<std::uint8_t>{3, 4}));
  EXPECT_TRUE(sub.buffer().same_buffer(buffer));
}

TEST(SharedBuffer, SubsliceOfAViewFromElsewhereIsEmpty) {
  Buffer buffer;
  std::vector<std::uint8_t> bytes = iota_bytes(10);
  buffer.append(bytes);
  Slice slice(buffer, 2, 8);

  Buffer other;
  std::vector<std::uint8_t> other_bytes = iota_bytes(10);
  other.append(other_bytes);
  Slice foreign = other.to_full_slice();
  // Both buffers hold equal bytes, so only the address can tell that this view is foreign. The
  // answer is an empty slice at 0, still tied to the slice's own buffer.
  Slice from_other = [&] {
    SliceRef ref = foreign.data();
    return slice.to_subslice(ref.as_bytes().subspan(3, 2));
  }();
  EXPECT_EQ(from_other.start(), 0u);
  EXPECT_EQ(from_other.end(), 0u);
  EXPECT_TRUE(from_other.buffer().same_buffer(buffer));

  // Bytes of the same buffer outside the slice's range count as elsewhere too;
  // the slice's end is excluded.
  Slice whole = buffer.to_full_slice();
  SliceRef ref = whole.data();
  // The slice covers 2 to 8: offset 1 lies just before it, 8 is the excluded end, and 7 is the
  // last byte inside.
  EXPECT_TRUE(slice.to_subslice(ref.as_bytes().subspan(1, 1)).empty());
  EXPECT_TRUE(slice.to_subslice(ref.as_bytes().subspan(8, 1)).empty());
  EXPECT_EQ(slice.to_subslice(ref.as_bytes().subspan(7, 1)).start(), 7u);
}

TEST(SharedBuffer, SliceOutsideItsBufferIsFatal) {
  Buffer buffer;
  std::vector<std::uint8_t> bytes = iota_bytes(4);
  buffer.append(bytes);
  // Making a slice does not check its range, so 2 to 9 over four bytes is accepted here; the check
  // comes when data() is called.
  Slice beyond(buffer, 2, 9);
  OSTREL_EXPECT_FATAL((void)beyond.data(), "slice range lies outside its buffer");
}

TEST(SharedBuffer, SliceRefOutlivesEveryOtherHolder) {
  std::optional<SliceRef> ref;
  {
    Buffer buffer;
    std::vector<std::uint8_t> bytes = iota_bytes(4);
    buffer.append(bytes);
    // The buffer and the temporary slice are both gone after this block, so the SliceRef itself
    // has to keep the bytes alive.
    ref.emplace(Slice(buffer, 1, 3).data());
  }
  EXPECT_EQ(ref->as_bytes()[0], 1);
  EXPECT_EQ(ref->as_bytes()[1], 2);
}

TEST(SharedBuffer, AppendFromAnotherThreadWaitsForTheSliceRef) {
  Buffer buffer;
  std::vector<std::uint8_t> first = iota_bytes(4);
  buffer.append(first);

  std::atomic<bool> appended{false};
  // Declared outside the block so that join() comes after ref is released. Joining while ref is
  // held would never return, as the writer waits for that lock.
  std::thread writer;
  {
    SliceRef ref = buffer.to_full_slice().data();
    // The captured copy shares the same bytes, so this append reaches the buffer the main thread
    // reads.
    writer = std::thread([buffer, &appended]() mutable {
      std::vector<std::uint8_t> more = iota_bytes(4, 4);
      buffer.append(more);
      appended = true;
    });
    // The writer cannot get in while the read lock is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A writer that starts late also leaves the flag false, so slow scheduling cannot make this
    // check fail.
    EXPECT_FALSE(appended.load());
    EXPECT_EQ(ref.as_bytes().size(), 4u);
  }
  writer.join();
  EXPECT_TRUE(appended.load());
  EXPECT_EQ(buffer.len(), 8u);
}

TEST(Substream, AppendsChunksOfItsOwnBuffer) {
  Buffer buffer;
  std::vector<std::uint8_t> bytes = iota_bytes(10);
  buffer.append(bytes);
  Substream substream(buffer);
  // A new substream has no chunks, even though its buffer already holds ten bytes.
  EXPECT_FALSE(substream.last_chunk().has_value());

  ASSERT_TRUE(substream.append(Slice(buffer, 0, 4)));
  ASSERT_TRUE(substream.append(Slice(buffer, 4, 9)));
  std::optional<Slice> last = substream.last_chunk();
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->start(), 4u);
  EXPECT_EQ(last->end(), 9u);
  EXPECT_TRUE(last->buffer().same_buffer(buffer));
  EXPECT_EQ(bytes_of(*last), (std::vector<std::uint8_t>{4, 5, 6, 7, 8}));

  // Copies share the chunk list.
  Substream copy = substream;
  ASSERT_TRUE(copy.append(Slice(buffer, 9, 10)));
  EXPECT_EQ(substream.last_chunk()->start(), 9u);
}

TEST(Substream, RefusesSlicesOfAForeignBuffer) {
  Buffer buffer;
  std::vector<std::uint8_t> bytes = iota_bytes(10);
  buffer.append(bytes);
  Buffer other;
  // The append above emptied this vector, so it has to be filled again.
  bytes = iota_bytes(10);
  other.append(bytes);

  Substream substream(buffer);
  auto refused = substream.append(other.to_full_slice());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Attempted to add substream chunk from a foreign buffer");
  // A refused slice leaves the chunk list as it was.
  EXPECT_FALSE(substream.last_chunk().has_value());

  ASSERT_TRUE(substream.append(Slice(buffer, 1, 2)));
  // Equal contents are not the same buffer.
  ASSERT_FALSE(substream.append(Slice(other, 1, 2)));
  // The chunk accepted before the refusal is still the last one.
  EXPECT_EQ(substream.last_chunk()->start(), 1u);
  EXPECT_TRUE(substream.last_chunk()->buffer().same_buffer(buffer));
}

}  // namespace
}  // namespace kestrune
