/*
 * Checks that a manual clock moves its monotonic and wall readings together when advanced, but
 * lets the wall reading jump alone.
 */
#include "base/clock.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(ManualClock, MovesOnlyWhenAdvanced) {
  base::ManualClock clock(base::Clock::Wall(1000s));
  auto start = clock.now();
  EXPECT_EQ(clock.now(), start);
  clock.advance(16ms);
  EXPECT_EQ(clock.now() - start, 16ms);
  EXPECT_EQ(clock.wall_now(), base::Clock::Wall(1000s) + 16ms);
}

TEST(ManualClock, WallCanJumpWithoutMovingMonotonicTime) {
  base::ManualClock clock;
  auto start = clock.now();
  clock.set_wall(base::Clock::Wall(5s));
  EXPECT_EQ(clock.wall_now(), base::Clock::Wall(5s));
  EXPECT_EQ(clock.now(), start);
}

TEST(SystemClock, IsMonotonic) {
  auto& clock = base::SystemClock::instance();
  auto a = clock.now();
  auto b = clock.now();
  // Two quick reads may land on the same tick, so equal readings have to pass too.
  EXPECT_LE(a, b);
}

}  // namespace
