/*
 * Checks the noise generator through properties instead of stored values: two calls that should
 * mean the same are compared, and a nearby call that should differ guards against a constant
 * result. A generator is built from a seed and then sampled by channel and point. The last
 * arguments choose stitching, the tile and the offsets of the octaves.
 */
#include "core/bitmap/turbulence.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kestrune::bitmap {
namespace {

using Offset = Turbulence::Offset;

TEST(Turbulence, StitchedNoiseRepeatsAtTheTileWidthInEveryOctave) {
  const Turbulence turbulence = Turbulence::from_seed(7);
  // 0.05 is moved to 3 / 64, so that the tile holds whole periods.
  const Turbulence::Tile tile{0, 0, 64, 64};
  // The octaves double the frequency: 3, 6, 12 and so on up to 96 periods over 64 pixels. All are
  // whole numbers, so x 0 and x 64 fall on the same phase.
  for (std::uint32_t octaves = 1; octaves <= 6; ++octaves) {
    for (const double y : {0.0, 5.5, 63.0}) {
      for (std::uint32_t channel = 0; channel < 4; ++channel) {
        const double at_zero = turbulence.turbulence(channel, {0, y}, 0.05, 0.05, octaves, true, true, tile, {});
        const double at_width = turbulence.turbulence(channel, {64, y}, 0.05, 0.05, octaves, true, true, tile, {});
        EXPECT_DOUBLE_EQ(at_zero, at_width) << octaves << " octaves, y " << y << ", channel " << channel;
      }
    }
  }
  // Without stitching the same points differ.
  EXPECT_NE(turbulence.turbulence(0, {0, 5.5}, 0.05, 0.05, 3, true, false, tile, {}),
            turbulence.turbulence(0, {64, 5.5}, 0.05, 0.05, 3, true, false, tile, {}));
}

TEST(Turbulence, OffsetsMoveEachOctaveAndOctavesStopAtTheCap) {
  const Turbulence turbulence = Turbulence::from_seed(99);
  const Turbulence::Tile tile{};
  const Offset point{3.25, 7.5};
  // One octave at (x + offset) equals one octave at the moved point.
  const std::vector<Offset> offsets{{10, -4}};
  EXPECT_DOUBLE_EQ(turbulence.turbulence(1, point, 0.1, 0.2, 1, false, false, tile, offsets),
                   turbulence.turbulence(1, {13.25, 3.5}, 0.1, 0.2, 1, false, false, tile, {}));
  // A script may ask for 2^32 - 1 octaves: it gets the 32 that can count.
  const double capped = turbulence.turbulence(2, point, 0.1, 0.2, Turbulence::MAX_OCTAVES, true, true, {0, 0, 50, 50}, {});
  EXPECT_EQ(turbulence.turbulence(2, point, 0.1, 0.2, 0xFFFFFFFF, true, true, {0, 0, 50, 50}, {}), capped);
  // Octaves after the fourth still change the value, so a cap set too low would show here.
  EXPECT_NE(turbulence.turbulence(2, point, 0.1, 0.2, 4, true, true, {0, 0, 50, 50}, {}), capped);
  EXPECT_EQ(turbulence.turbulence(0, point, 0.1, 0.2, 0, true, false, tile, {}), 0.0) << "no octave, no noise";
}

TEST(Turbulence, SeedsAreSetUpOntoTheGeneratorsRange) {
  const Offset point{1.5, 2.5};
  const auto value = [&](std::int32_t seed) {
    return Turbulence::from_seed(seed).turbulence(0, point, 0.3, 0.3, 2, true, false, {}, {});
  };
  EXPECT_EQ(value(0), value(1)) << "0 becomes 1";
  // For -5 this is 5 + 1 = 6.
  EXPECT_EQ(value(-5), value(6)) << "a seed at or below 0 becomes -seed + 1";
  EXPECT_EQ(value(0x7FFFFFFF), value(0x7FFFFFFE)) << "above 2^31 - 2 it becomes 2^31 - 2";
  // Without a pair that differs, the equalities above would also hold for a generator that ignores
  // its seed.
  EXPECT_NE(value(1), value(2));
  // The negation of this seed does not fit in 32 bits, so it is the extreme case of the rule for
  // negative seeds.
  EXPECT_TRUE(std::isfinite(value(std::numeric_limits<std::int32_t>::min())));
}

}  // namespace
}  // namespace kestrune::bitmap
