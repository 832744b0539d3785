// Buffers, mapping, queue writes, the staging belt and submissions.
#include <gtest/gtest.h>

#include <thread>

#include "gpu_test_support.hpp"

namespace gpu::testing {
namespace {

// Runs buffers, queue writes, mapping and submissions on a real device and checks the bytes that
// come back. The shared helper copies a source buffer into a fresh readback buffer, submits, asks
// for a mapping and polls until that submission has finished, so a test only has to put data on
// the GPU and name the words it expects. The order submit, map_async, poll, mapped_range, unmap
// recurs in the tests that map for themselves. Refused calls are checked through the returned
// result, except for mapping, whose errors arrive in the callback.
class BufferTest : public GpuTest {
protected:
  // Size is in bytes and a multiple of 4 here, so 16 gives four words. The source needs CopySrc
  // usage. The submission made here also carries earlier queue writes, which run ahead of the
  // copy, so callers need no submit of their own after write_buffer.
  std::vector<std::uint32_t> read_words(const Buffer& source, std::uint64_t size) {
    Buffer readback = OSTREL_GPU_OK(
        device().create_buffer({"read", size, BufferUsage::MapRead | BufferUsage::CopyDst}));
    CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    OSTREL_GPU_OK(encoder.copy_buffer_to_buffer(source, 0, readback, 0, size));
    SubmissionIndex index = OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    bool done = false;
    // The callback writes to a local through a reference, so it has to run before this function
    // returns; the poll below sees to that.
    readback.map_async(MapMode::Read, 0, size, [&](base::Result<void, Error> result) { done = result.has_value(); });
    EXPECT_FALSE(done) << "the callback runs inside poll";
    OSTREL_GPU_OK(device().poll(Maintain::wait_for(index)));
    EXPECT_TRUE(done);
    std::vector<std::uint32_t> words(size / 4);
    std::span<std::byte> range = readback.mapped_range();
    // The bytes are copied out before unmap ends the mapping. If mapping failed, the size check
    // skips the copy and the words stay zero, so the caller's comparison fails instead of the
    // process crashing.
    if (range.size() == size) std::memcpy(words.data(), range.data(), size);
    readback.unmap();
    return words;
  }
};

TEST_F(BufferTest, InitialDataAndQueueWritesReachTheGpu) {
  std::vector<std::uint32_t> initial{1, 2, 3, 4};
  Buffer buffer = OSTREL_GPU_OK(device().create_buffer_init(
      {"initial", bytes_of(initial), BufferUsage::CopySrc | BufferUsage::CopyDst | BufferUsage::Uniform}));
  EXPECT_EQ(read_words(buffer, 16), initial);
  std::vector<std::uint32_t> patch{9, 8};
  // Offset 4 is word 1, so the patch puts 9 in word 1 and 8 in word 2. The second write, at offset
  // 8, then replaces the 8 with 7, which leaves 1, 9, 7, 4. Both writes wait in the queue until
  // the submit inside read_words.
  OSTREL_GPU_OK(queue().write_buffer(buffer, 4, bytes_of(patch)));
  OSTREL_GPU_OK(queue().write_buffer(buffer, 8, bytes_of(std::vector<std::uint32_t>{7})));  // later writes win
  EXPECT_EQ(read_words(buffer, 16), (std::vector<std::uint32_t>{1, 9, 7, 4}));
}

TEST_F(BufferTest, MappedAtCreationWithoutHostMemory) {
  // The usage has no MapWrite; the last argument alone makes the buffer writable at creation. What
  // is written to the range has to reach the GPU by way of unmap, which also closes the range.
  Buffer buffer = OSTREL_GPU_OK(
      device().create_buffer({"mapped", 8, BufferUsage::CopySrc | BufferUsage::Vertex, true}));
  std::span<std::byte> range = buffer.mapped_range();
  ASSERT_EQ(range.size(), 8u);
  std::uint32_t words[2] = {0xCAFE, 0xBEEF};
  std::memcpy(range.data(), words, 8);
  buffer.unmap();
  EXPECT_TRUE(buffer.mapped_range().empty());
  EXPECT_EQ(read_words(buffer, 8), (std::vector<std::uint32_t>{0xCAFE, 0xBEEF}));
}

// Results are told apart by position, so this also checks that callbacks arrive in the order of
// the calls: the refusal of the fourth request must not overtake the success of the third. The
// second request fails because offset 8 plus 16 bytes ends at 24 in a 16-byte buffer.
TEST_F(BufferTest, MapErrorsReachTheCallback) {
  Buffer vertex = OSTREL_GPU_OK(device().create_buffer({"vertex", 16, BufferUsage::Vertex}));
  Buffer readable = OSTREL_GPU_OK(
      device().create_buffer({"readable", 16, BufferUsage::MapRead | BufferUsage::CopyDst}));
  std::vector<std::string> errors;
  auto record = [&](base::Result<void, Error> result) { errors.push_back(result ? "ok" : result.error().message); };
  vertex.map_async(MapMode::Read, 0, 16, record);    // wrong usage
  readable.map_async(MapMode::Read, 8, 16, record);  // past the end
  readable.map_async(MapMode::Read, 0, 16, record);  // fine
  readable.map_async(MapMode::Read, 0, 16, record);  // already being mapped
  OSTREL_GPU_OK(device().poll(Maintain::wait()));
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_NE(errors[0], "ok");
  EXPECT_NE(errors[1], "ok");
  EXPECT_EQ(errors[2], "ok");
  EXPECT_NE(errors[3], "ok");
  EXPECT_TRUE(vertex.mapped_range().empty());
}

// Each call breaks one rule: one byte over the device limit, a size of 6 for a buffer mapped at
// creation, both map directions at once, 20 bytes written into 16, a write at offset 2, and a
// write to a buffer without CopyDst.
TEST_F(BufferTest, InvalidCreationsAndWritesAreRefused) {
  EXPECT_FALSE(device().create_buffer({"huge", device().limits().max_buffer_size + 1, BufferUsage::Vertex}));
  EXPECT_FALSE(device().create_buffer({"odd", 6, BufferUsage::Vertex, true}));
  EXPECT_FALSE(device().create_buffer({"both", 16, BufferUsage::MapRead | BufferUsage::MapWrite}));
  Buffer buffer = OSTREL_GPU_OK(device().create_buffer({"small", 16, BufferUsage::CopyDst}));
  std::vector<std::uint32_t> five(5, 0);
  EXPECT_FALSE(queue().write_buffer(buffer, 0, bytes_of(five)));
  EXPECT_FALSE(queue().write_buffer(buffer, 2, bytes_of(std::vector<std::uint32_t>{1})));
  Buffer no_copy = OSTREL_GPU_OK(device().create_buffer({"no copy", 16, BufferUsage::Vertex}));
  EXPECT_FALSE(queue().write_buffer(no_copy, 0, bytes_of(std::vector<std::uint32_t>{1})));
}

TEST_F(BufferTest, StagingBeltWritesAndReusesChunks) {
  Buffer target = OSTREL_GPU_OK(device().create_buffer({"target", 256, BufferUsage::CopySrc | BufferUsage::CopyDst}));
  StagingBelt belt(1024);
  for (int frame = 0; frame < 3; ++frame) {
    CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    for (std::uint32_t part = 0; part < 4; ++part) {
      // The belt records the copy into the encoder first and hands back the room to fill, so the
      // bytes must be in place before finish. Part 3 goes to byte 48, which is word 12.
      std::span<std::byte> room = OSTREL_GPU_OK(belt.write_buffer(encoder, target, part * 16, 16, device()));
      std::uint32_t words[4] = {static_cast<std::uint32_t>(frame), part, 0, 0};
      std::memcpy(room.data(), words, 16);
    }
    // The belt is finished before the submission that reads its chunks, and recalled only after
    // the poll has seen that submission complete. Recalling makes the chunks available to the next
    // frame.
    belt.finish();
    SubmissionIndex index = OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    OSTREL_GPU_OK(device().poll(Maintain::wait_for(index)));
    belt.recall();
    std::vector<std::uint32_t> words = read_words(target, 64);
    EXPECT_EQ(words[0], static_cast<std::uint32_t>(frame));
    // Word 13 is the second word of part 3 and holds the part number, so this shows that the last
    // write of the frame landed at its own offset.
    EXPECT_EQ(words[3 * 4 + 1], 3u);
  }
  EXPECT_EQ(belt.chunk_count(), 1u) << "one chunk serves every frame once the GPU has finished with it";
  CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
  EXPECT_FALSE(belt.write_buffer(encoder, target, 0, 6, device()));
}

TEST_F(BufferTest, SubmissionIndicesGrowAndCanBeWaitedFor) {
  // A submission with no command buffers still gets an index of its own, which makes it usable as
  // a marker to wait for.
  SubmissionIndex first = OSTREL_GPU_OK(queue().submit(std::vector<CommandBuffer>{}));
  SubmissionIndex second = OSTREL_GPU_OK(queue().submit(std::vector<CommandBuffer>{}));
  EXPECT_LT(first, second);
  EXPECT_TRUE(OSTREL_GPU_OK(device().poll(Maintain::wait_for(second))));
  // An index that was never handed out is refused with an error; waiting for it could otherwise
  // block forever.
  EXPECT_FALSE(device().poll(Maintain::wait_for({second.value + 100})));
}

TEST_F(BufferTest, DeviceAndQueueWorkFromSeveralThreads) {
  constexpr int kThreads = 4;
  // The outer vector gets its full size before the threads start, and each thread appends only to
  // its own element, so no lock is needed.
  std::vector<std::vector<std::uint32_t>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        std::vector<std::uint32_t> data(16, static_cast<std::uint32_t>(t * 100 + round));
        Buffer buffer = OSTREL_GPU_OK(
            device().create_buffer_init({"threaded", bytes_of(data), BufferUsage::CopySrc | BufferUsage::CopyDst}));
        // Only word 0 is overwritten. For thread 2 in round 3 the readback must start with 7 and
        // then 203, so data from another thread or round would show up in word 1.
        OSTREL_GPU_OK(queue().write_buffer(buffer, 0, bytes_of(std::vector<std::uint32_t>{7})));
        Buffer readback = OSTREL_GPU_OK(
            device().create_buffer({"read", 64, BufferUsage::MapRead | BufferUsage::CopyDst}));
        CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
        OSTREL_GPU_OK(encoder.copy_buffer_to_buffer(buffer, 0, readback, 0, 64));
        SubmissionIndex index = OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
        // Atomic because any thread's poll may run the callbacks that are due, including this one.
        // Our own poll can therefore return while another thread is still about to run it, hence
        // the loop, which also keeps the captured local alive until the callback has run.
        std::atomic<bool> mapped{false};
        readback.map_async(MapMode::Read, 0, 64, [&](base::Result<void, Error> r) { mapped = r.has_value(); });
        while (!mapped) OSTREL_GPU_OK(device().poll(Maintain::wait_for(index)));
        std::span<std::byte> range = readback.mapped_range();
        std::uint32_t words[2];
        std::memcpy(words, range.data(), 8);
        results[t].push_back(words[0]);
        results[t].push_back(words[1]);
        readback.unmap();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(results[t].size(), 10u);
    for (int round = 0; round < 5; ++round) {
      EXPECT_EQ(results[t][round * 2], 7u);
      EXPECT_EQ(results[t][round * 2 + 1], static_cast<std::uint32_t>(t * 100 + round));
    }
  }
}

TEST_F(BufferTest, ResourcesDroppedWhileInFlightStayValid) {
  Buffer readback = OSTREL_GPU_OK(device().create_buffer({"read", 16, BufferUsage::MapRead | BufferUsage::CopyDst}));
  CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
  {
    std::vector<std::uint32_t> data{5, 6, 7, 8};
    Buffer temporary = OSTREL_GPU_OK(device().create_buffer_init({"temporary", bytes_of(data), BufferUsage::CopySrc}));
    OSTREL_GPU_OK(encoder.copy_buffer_to_buffer(temporary, 0, readback, 0, 16));
  }  // the only handle is gone; the recorded copy keeps the buffer alive
  // The submission takes over what the encoder retained, so the temporary buffer lives until the
  // GPU has finished the copy. Reading 8 in the last word shows the whole copy used intact memory.
  SubmissionIndex index = OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
  bool mapped = false;
  readback.map_async(MapMode::Read, 0, 16, [&](base::Result<void, Error> r) { mapped = r.has_value(); });
  OSTREL_GPU_OK(device().poll(Maintain::wait_for(index)));
  ASSERT_TRUE(mapped);
  std::uint32_t words[4];
  std::memcpy(words, readback.mapped_range().data(), 16);
  EXPECT_EQ(words[3], 8u);
}

}  // namespace
}  // namespace gpu::testing
