/*
 * Checks how a pixel is stored and read back. A colour is premultiplied on the way in, and on the
 * way out a channel is multiplied by its alpha's entry in UNPREMULTIPLY, a factor with 16 fraction
 * bits. The first test pins the table, the second takes whole colours through both directions.
 */
#include "core/bitmap/pixel.hpp"

#include <gtest/gtest.h>

#include <set>

namespace kestrune::bitmap {
namespace {

TEST(UnpremultiplyTable, KeepsEveryRuleScriptsCanSee) {
  const std::pair<int, std::uint32_t> fixed[] = {
      {0, 0},         {1, 16678912},  {2, 8339456},  {3, 5559638},  {4, 4169728},   {5, 3335783},
      {7, 2386603},   {8, 2086230},   {16, 1043895}, {32, 522104},  {64, 261087},   {127, 131577},
      {128, 130552},  {129, 129527},  {192, 87034},  {254, 65791},  {255, 65408}};
  for (const auto& [alpha, factor] : fixed) EXPECT_EQ(UNPREMULTIPLY[alpha], factor) << "alpha " << alpha;

  const std::set<int> reads_254 = {141, 154, 162, 167, 171, 176, 177, 178, 183, 184, 185, 186,
                                   191, 195, 198, 201, 206, 208, 210, 212, 215, 217, 220, 223,
                                   226, 227, 230, 231, 234, 235, 236, 241, 242, 243, 244};
  ASSERT_EQ(reads_254.size(), 35u);
  for (int a = 1; a < 256; ++a) {
    // Entry 0 is 0, below entry 1, so the falling order is checked from alpha 2 on.
    if (a > 1) {
      EXPECT_LT(UNPREMULTIPLY[a], UNPREMULTIPLY[a - 1]) << "alpha " << a;
    }
    // A full channel equals its alpha, so this is its reading before rounding. At alpha 1 it is
    // 16678912 / 65536 = 254.5, which rounds up to 255.
    const double product = double(UNPREMULTIPLY[a]) * a / 65536.0;
    EXPECT_GE(product, 254.10) << "alpha " << a;
    EXPECT_LE(product, 254.99) << "alpha " << a;
    EXPECT_EQ(unpremultiply(a, a), reads_254.contains(a) ? 254u : 255u) << "a full channel of alpha " << a;
  }
}

TEST(PixelEncoding, StoresPremultipliedAndReadsBackThroughTheTable) {
  struct Case {
    std::uint32_t colour;
    bool transparent;
    std::uint32_t stored;
    std::uint32_t read;
  };
  const Case cases[] = {
      {0x80FF0000, true, pack(128, 0, 0, 128), 0x80FF0000},   // red premultiplied to 128, read back whole
      {0x00123456, false, pack(0x12, 0x34, 0x56, 255), 0xFF123456},  // opaque: alpha 255 whatever was given
      {0x8DFFFFFF, true, pack(141, 141, 141, 141), 0x8DFEFEFE},     // one of the alphas reading 254
      {0x00FFFFFF, true, 0, 0},                                    // fully transparent reads 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store_argb(c.colour, c.transparent), c.stored) << std::hex << c.colour;
    EXPECT_EQ(unpremultiplied_argb(c.stored), c.read) << std::hex << c.colour;
  }
  // The factor for 255 is 65408, a little under one: 255 * 65408 / 65536 is about 254.502, so the
  // result depends on rounding, not truncation.
  for (std::uint32_t channel = 0; channel < 256; ++channel) {
    EXPECT_EQ(unpremultiply(channel, 255), channel) << "an opaque channel passes unchanged";
  }
  // This call reorders the bytes without unpremultiplying: alpha 4 moves to the top and the
  // channels keep their values.
  EXPECT_EQ(premultiplied_argb(pack(1, 2, 3, 4)), 0x04010203u);
}

}  // namespace
}  // namespace kestrune::bitmap
