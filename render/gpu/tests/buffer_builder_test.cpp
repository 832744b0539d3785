/*
 * Checks how batches are packed into one byte buffer: where each range starts, what fills the gaps
 * and what happens at the size limit. The builder takes an alignment, where 0 packs batches back
 * to back, and a maximum total size in bytes.
 */
#include "render/gpu/buffer_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace render::gpu {
namespace {

TEST(BufferBuilder, AlignedBatchesArePaddedWithZeros) {
  BufferBuilder builder(256, 1 << 20);
  const std::vector<std::uint8_t> first(100, 0xAB);
  auto a = builder.add(first);
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, (ByteRange{0, 100}));
  const std::vector<std::uint32_t> second = {1, 2, 3, 4};
  auto b = builder.add(second);
  ASSERT_TRUE(b);
  // The end at 100 rounds up to 256, and four 32-bit words add 16 bytes; the end of a range is
  // exclusive.
  EXPECT_EQ(*b, (ByteRange{256, 272}));
  const auto& bytes = builder.bytes();
  ASSERT_EQ(bytes.size(), 272u);
  EXPECT_TRUE(std::all_of(bytes.begin() + 100, bytes.begin() + 256, [](std::byte x) { return x == std::byte{0}; }));
  EXPECT_EQ(bytes[256], std::byte{1});
}

TEST(BufferBuilder, UnalignedBatchesFollowEachOther) {
  BufferBuilder builder(0, 1 << 20);
  ASSERT_TRUE(builder.add(std::vector<float>{1, 2, 3}));
  auto b = builder.add(std::vector<float>{4, 5});
  ASSERT_TRUE(b);
  EXPECT_EQ(*b, (ByteRange{12, 20}));
}

TEST(BufferBuilder, TheLimitFitsExactlyAndOneByteMoreIsRefused) {
  BufferBuilder builder(16, 64);
  ASSERT_TRUE(builder.add(std::vector<std::uint8_t>(10, 1)));
  // Aligned to 16, so 48 more bytes reach exactly 64.
  auto exact = builder.add(std::vector<std::uint8_t>(48, 2));
  ASSERT_TRUE(exact);
  EXPECT_EQ(*exact, (ByteRange{16, 64}));

  BufferBuilder over(16, 64);
  ASSERT_TRUE(over.add(std::vector<std::uint8_t>(10, 1)));
  const std::vector<std::byte> before = over.bytes();
  // The end at 10 rounds up to 16, and 16 + 49 = 65 is one past the limit. The refusal must not
  // leave padding behind either.
  auto refused = over.add(std::vector<std::uint8_t>(49, 2));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), BufferFull{});
  EXPECT_EQ(over.bytes(), before);
}

}  // namespace
}  // namespace render::gpu
