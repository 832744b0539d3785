// When a movie is looked at: at its own rate while its picture changes, on the
// wall clock's grid while it rests, and a face that reads the time still shows
// each change within a few milliseconds of its wall-clock instant.
#include "morvath/renderer/swf/rest_schedule.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "morvath/clock_grid.hpp"

namespace morvath::renderer::swf {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kFrameMs = 20;  // the built-in movie's 50 frames a second
constexpr std::uint64_t kClockUpdateSlackMs = kClockUpdateSlack.count();
// A wall-clock start that is not on any grid step.
constexpr std::uint64_t kWallStart = 1'700'000'000'037;

struct Look {
  std::uint64_t at_ms;  // since the start
  bool changed;
};

// Plays a movie whose picture at each instant (ms since the start) is
// `picture(ms)` for `duration_ms`, ticking it when the schedule says: each
// look sees a change when the picture differs from the one last looked at.
std::vector<Look> play(const std::function<std::uint64_t(std::uint64_t)>& picture, std::uint64_t duration_ms) {
  RestSchedule schedule;
  const base::Clock::Monotonic origin{};
  std::vector<Look> looks;
  std::uint64_t now = 0;
  std::uint64_t shown = picture(0);
  while (now < duration_ms) {
    const std::uint64_t seen = picture(now);
    const bool changed = looks.empty() || seen != shown;
    shown = seen;
    looks.push_back({now, changed});
    const auto at = origin + std::chrono::milliseconds(now);
    const auto next = schedule.after_frame(changed, at + std::chrono::milliseconds(kFrameMs), at, kWallStart + now);
    EXPECT_GE(next, at + std::chrono::milliseconds(kFrameMs)) << "a look before the movie's next frame";
    now = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(next - origin).count());
  }
  return looks;
}

// The latest any change of `picture` was seen after its instant.
std::uint64_t worst_delay(const std::function<std::uint64_t(std::uint64_t)>& picture, const std::vector<Look>& looks) {
  std::uint64_t worst = 0;
  for (std::size_t i = 1; i < looks.size(); ++i) {
    // The first instant after the previous look where the picture differs.
    for (std::uint64_t t = looks[i - 1].at_ms + 1; t <= looks[i].at_ms; ++t) {
      if (picture(t) != picture(looks[i - 1].at_ms)) {
        worst = std::max(worst, looks[i].at_ms - t);
        break;
      }
    }
  }
  return worst;
}

TEST(RestSchedule, AFaceThatReadsTheTimeIsLookedAtOnItsChangesAndRarelyBetween) {
  using Picture = std::function<std::uint64_t(std::uint64_t)>;
  struct Case {
    const char* name;
    Picture picture;
    std::uint64_t settled_from_ms;
    std::uint64_t most_looks_a_second;
  };
  // The second hand beats 5 times a second; without it the minute hand moves
  // every second. At the movie's rate both would be looked at 50 times a
  // second. A face whose hand starts beating while it rests on the coarsest
  // step must come back to the finer one.
  const Case cases[] = {
      {"second hand", [](std::uint64_t ms) { return (kWallStart + ms) / 200; }, 2'000, 16},
      {"minute hand", [](std::uint64_t ms) { return (kWallStart + ms) / 1000; }, 2'000, 5},
      {"second hand shown later",
       [](std::uint64_t ms) { return ms < 10'000 ? (kWallStart + ms) / 1000 : (kWallStart + ms) / 200 * 10; }, 12'000,
       16},
  };
  constexpr std::uint64_t kDuration = 20'000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Look> looks = play(c.picture, kDuration);
    // Each change is seen at most the grid's slack after it happened, once at rest.
    std::vector<Look> settled;
    for (const Look& look : looks) {
      if (look.at_ms >= c.settled_from_ms) settled.push_back(look);
    }
    EXPECT_LE(worst_delay(c.picture, settled), kClockUpdateSlackMs);
    EXPECT_LE(settled.size(), c.most_looks_a_second * (kDuration - c.settled_from_ms) / 1000);
  }
}

TEST(RestSchedule, AMovingMovieIsLookedAtEveryFrame) {
  struct Case {
    const char* name;
    std::uint64_t change_every_frames;
  };
  // A movie animated on every frame, and one animated at half its frame rate:
  // neither is ever seen resting.
  for (const Case& c : {Case{"every frame", 1}, Case{"every second frame", 2}}) {
    SCOPED_TRACE(c.name);
    auto picture = [&](std::uint64_t ms) { return ms / (kFrameMs * c.change_every_frames); };
    const std::vector<Look> looks = play(picture, 5'000);
    for (std::size_t i = 1; i < looks.size(); ++i) ASSERT_EQ(looks[i].at_ms - looks[i - 1].at_ms, kFrameMs) << i;
  }
}

TEST(RestSchedule, AStillMovieThatStartsMovingPlaysAtItsRateAgain) {
  // Still for 10 s (resting on the coarsest step), then animated every frame.
  auto picture = [](std::uint64_t ms) { return ms < 10'000 ? 0 : ms / kFrameMs; };
  const std::vector<Look> looks = play(picture, 13'000);
  std::size_t resting_looks = 0;
  for (std::size_t i = 1; i < looks.size() && looks[i].at_ms < 10'000; ++i) {
    if (looks[i].at_ms - looks[i - 1].at_ms > kFrameMs) ++resting_looks;
  }
  EXPECT_GT(resting_looks, 0u) << "the still movie never rested";
  // The first change is seen within a step of the coarsest grid, and from the
  // frame after it the movie is looked at every frame.
  std::size_t first = 0;
  while (looks[first].at_ms < 10'000) ++first;
  EXPECT_LE(looks[first].at_ms - 10'000, kRestStepsMs.back() + kClockUpdateSlackMs);
  for (std::size_t i = first + 1; i < looks.size(); ++i) ASSERT_EQ(looks[i].at_ms - looks[i - 1].at_ms, kFrameMs) << i;
}

}  // namespace
}  // namespace morvath::renderer::swf
