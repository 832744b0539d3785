/*
 * Checks the pools that recycle GPU buffers and textures, using numbered integers where only the
 * pool logic matters and real device objects elsewhere. An entry goes back to its pool when it is
 * destroyed, so the inner scopes in these tests decide what is free at the next take. Read-back
 * buffers are chosen by fit and may be larger than asked for, while textures are matched by their
 * exact key.
 */
#include "render/gpu/buffer_pool.hpp"

#include <gtest/gtest.h>

#include <set>

#include "support/descriptors_fixture.hpp"

namespace render::gpu {
namespace {

using BufferPoolTest = testing::DescriptorsTest;
using ::gpu::TextureFormat;
using ::gpu::TextureUsage;

// Four bytes per pixel and no row padding: 256 padded bytes means a width of 64.
BufferDimensions rows(std::uint64_t height, std::uint32_t padded) { return {padded / 4, height, padded, padded}; }

// A pool of numbered items: each new one gets the next number.
struct NumberPool {
  int made = 0;
  // The callback captures this, so a NumberPool must stay where it was built.
  BufferPool<int, BufferDimensions> pool{
      [this](const Descriptors&, const BufferDimensions&) { return base::Result<int, ::gpu::Error>(++made); }};
};

TEST_F(BufferPoolTest, ReadBackTakesTheBestFitThenTheFirstOfEqualFits) {
  struct Case {
    std::vector<BufferDimensions> free;
    BufferDimensions expected;
  };
  // The first request has an exact fit of 2560 bytes. In the second both free buffers hold 5120
  // bytes, so size cannot decide and the first one listed is expected.
  const std::vector<Case> cases = {
      {{rows(20, 256), rows(10, 512), rows(10, 256)}, rows(10, 256)},
      {{rows(20, 256), rows(10, 512)}, rows(20, 256)},
  };
  for (const Case& c : cases) {
    NumberPool numbers;
    {
      // Holding the entries together forces a separate item for each description; if they were
      // dropped one by one, a later take could reuse an earlier item. The end of the scope frees
      // them.
      std::vector<PoolEntry<int, BufferDimensions>> held;
      for (const BufferDimensions& d : c.free) held.push_back(*numbers.pool.take(descriptors(), d));
    }
    auto taken = numbers.pool.take(descriptors(), rows(10, 256));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->description(), c.expected);
    // An unchanged count shows that the request was served from the free items.
    EXPECT_EQ(numbers.made, static_cast<int>(c.free.size()));
  }
}

TEST_F(BufferPoolTest, ARequestLargerThanEveryFreeBufferMakesANewOne) {
  NumberPool numbers;
  { auto a = *numbers.pool.take(descriptors(), rows(10, 256)); }
  // This needs 25600 bytes and the free buffer has 2560, so item 2 is made and item 1 stays free.
  auto big = numbers.pool.take(descriptors(), rows(100, 256));
  ASSERT_TRUE(big);
  EXPECT_EQ(**big, 2);
  EXPECT_EQ(big->description(), rows(100, 256));
  EXPECT_EQ(numbers.pool.free_count(), 1u);
}

TEST_F(BufferPoolTest, FreeReadBackBuffersAreCappedSmallestFirst) {
  NumberPool numbers;
  BufferPool<int, BufferDimensions> capped(
      [&](const Descriptors&, const BufferDimensions&) { return base::Result<int, ::gpu::Error>(++numbers.made); },
      1000);
  {
    // Locals are destroyed in reverse order, so 768 bytes come back first, then 256, then 512. The
    // 768-byte buffer still survives, which shows that eviction goes by size and not by age.
    auto a = *capped.take(descriptors(), rows(2, 256));  // 512 bytes
    auto b = *capped.take(descriptors(), rows(1, 256));  // 256
    auto c = *capped.take(descriptors(), rows(3, 256));  // 768
  }
  // 1536 free bytes over a cap of 1000: 256 goes, then 512.
  EXPECT_EQ(capped.free_descriptions(), (std::vector<BufferDimensions>{rows(3, 256)}));
}

TEST_F(BufferPoolTest, RealReadBackBuffersHaveTheirRowsTimesHeight) {
  auto pool = make_read_back_pool();
  // Three pixels of four bytes make 12, padded to the 256-byte row alignment that WebGPU requires
  // for copies between textures and buffers. The buffer below is sized from the padded rows: 256 *
  // 5 = 1280.
  const BufferDimensions d = BufferDimensions::create(3, 5, TextureFormat::Rgba8Unorm);
  EXPECT_EQ(d.unpadded_bytes_per_row, 12u);
  EXPECT_EQ(d.padded_bytes_per_row, 256u);
  auto entry = pool->take(descriptors(), d);
  ASSERT_TRUE(entry) << entry.error().message;
  EXPECT_EQ((*entry)->size(), 256u * 5);
}

TEST_F(BufferPoolTest, LiveTexturesOfOneKeyDifferAndAreReusedAfterDrop) {
  TexturePool pool;
  const TextureUsage usage = TextureUsage::RenderAttachment | TextureUsage::TextureBinding;
  std::set<const void*> first;
  {
    auto a = pool.texture(descriptors(), {8, 8, 1}, usage, TextureFormat::Rgba8Unorm, 1);
    auto b = pool.texture(descriptors(), {8, 8, 1}, usage, TextureFormat::Rgba8Unorm, 1);
    ASSERT_TRUE(a && b);
    first = {(*a)->texture.impl().get(), (*b)->texture.impl().get()};
    EXPECT_EQ(first.size(), 2u);
  }
  auto c = pool.texture(descriptors(), {8, 8, 1}, usage, TextureFormat::Rgba8Unorm, 1);
  auto d = pool.texture(descriptors(), {8, 8, 1}, usage, TextureFormat::Rgba8Unorm, 1);
  ASSERT_TRUE(c && d);
  // Compared as sets, because the order in which the two freed textures are handed out again does
  // not matter.
  EXPECT_EQ((std::set<const void*>{(*c)->texture.impl().get(), (*d)->texture.impl().get()}), first);
}

TEST_F(BufferPoolTest, KeysDifferingInUsageOrSamplesNeverShare) {
  TexturePool pool;
  const TextureUsage base = TextureUsage::RenderAttachment;
  const void* first = nullptr;
  {
    auto a = pool.texture(descriptors(), {8, 8, 1}, base, TextureFormat::Rgba8Unorm, 1);
    ASSERT_TRUE(a);
    first = (*a)->texture.impl().get();
  }
  // The first texture is free again by now, so a key that ignored usage or sample count would hand
  // it out here.
  auto usage = pool.texture(descriptors(), {8, 8, 1}, base | TextureUsage::CopySrc, TextureFormat::Rgba8Unorm, 1);
  auto samples = pool.texture(descriptors(), {8, 8, 1}, base, TextureFormat::Rgba8Unorm, 4);
  ASSERT_TRUE(usage && samples);
  EXPECT_NE((*usage)->texture.impl().get(), first);
  EXPECT_NE((*samples)->texture.impl().get(), first);
  EXPECT_EQ((*samples)->texture.sample_count(), 4u);
  EXPECT_EQ(pool.key_count(), 3u);
}

TEST_F(BufferPoolTest, AnEntryMayOutliveItsPool) {
  std::optional<TextureEntry> survivor;
  {
    TexturePool pool;
    auto entry = pool.texture(descriptors(), {4, 4, 1}, TextureUsage::TextureBinding, TextureFormat::Rgba8Unorm, 1);
    ASSERT_TRUE(entry);
    // Moving the entry out of the scope keeps it alive while the pool is destroyed.
    survivor.emplace(std::move(*entry));
  }
  EXPECT_EQ((*survivor)->texture.width(), 4u);
  survivor.reset();  // releases the texture without a pool to return to
}

TEST_F(BufferPoolTest, ViewportGlobalsAreSharedPerSize) {
  TexturePool pool;
  auto a = pool.globals(descriptors(), 800, 600);
  auto b = pool.globals(descriptors(), 800, 600);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->get(), b->get());
  // A column-major matrix from pixels to clip space: x scales by 2 / 800 and y by -2 / 600, then
  // both shift by (-1, 1). Pixel (0, 0) lands at (-1, 1) and pixel (800, 600) at (1, -1), so y is
  // flipped.
  const auto& m = (*a)->view_matrix;
  EXPECT_FLOAT_EQ(m[0], 0.0025f);
  EXPECT_EQ((std::array<float, 3>{m[1], m[2], m[3]}), (std::array<float, 3>{0, 0, 0}));
  EXPECT_FLOAT_EQ(m[5], -1.0f / 300.0f);
  EXPECT_EQ((std::array<float, 3>{m[4], m[6], m[7]}), (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ((std::array<float, 4>{m[12], m[13], m[14], m[15]}), (std::array<float, 4>{-1, 1, 0, 1}));
}

// Takes from its own pool while it makes an item, as a careless constructor would.
void take_recursively(const Descriptors& descriptors) {
  // The callback needs the pool that it is itself passed to, so it goes through a pointer that is
  // filled in once the pool exists.
  BufferPool<int, AnyFit>* self = nullptr;
  BufferPool<int, AnyFit> pool([&](const Descriptors& d, const AnyFit&) -> base::Result<int, ::gpu::Error> {
    // The outer take is still running its callback here, so this call enters the same pool a
    // second time.
    auto inner = self->take(d, AnyFit{});
    return 1;
  });
  self = &pool;
  (void)pool.take(descriptors, AnyFit{});
}

TEST_F(BufferPoolTest, TakingAgainWhileMakingAnItemIsFatal) {
  // A death test runs the statement in a child process, so the abort does not end the other tests.
  EXPECT_DEATH(take_recursively(descriptors()), "Should not be able to lock recursively");
}

}  // namespace
}  // namespace render::gpu
