/*
 * Checks that the generator steps predictably, holds a nonzero state after its first draw, and
 * draws equal numbers from equal states.
 */
#include <gtest/gtest.h>

#include "base/clock.hpp"
#include "core/runtime/rng.hpp"

namespace kestrune {
namespace {

TEST(Rng, StepAndSeed) {
  EXPECT_EQ(AvmRng::step(1), 0x48000000u);
  EXPECT_EQ(AvmRng::step(2), 1u);
  base::ManualClock clock;
  AvmRng rng;
  const std::uint32_t first = rng.random(clock);
  EXPECT_NE(rng.state(), 0u);
  EXPECT_LT(first, 0x80000000u);
  AvmRng same(rng.state());
  EXPECT_EQ(rng.random(clock), same.random(clock));
}

}  // namespace
}  // namespace kestrune
