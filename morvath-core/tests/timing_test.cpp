/*
 * Checks how durations are written as short text and what a Timing logs for the phases of a piece
 * of work. The second test moves a manual clock by hand and reads the records back from a capture,
 * so the expected texts are exact.
 */
#include "morvath/timing.hpp"

#include <gtest/gtest.h>

#include "base/log.hpp"

namespace morvath {
namespace {

using namespace std::chrono_literals;

TEST(FormatDuration, ShortFormWithUnit) {
  EXPECT_EQ(format_duration(0ns), "0ns");
  EXPECT_EQ(format_duration(850ns), "850ns");
  EXPECT_EQ(format_duration(12'400ns), "12.4µs");
  EXPECT_EQ(format_duration(3'214'000ns), "3.21ms");
  EXPECT_EQ(format_duration(250ms), "250ms");
  // 1500 ms passes one second and so changes unit, still with three digits: 1.50s.
  EXPECT_EQ(format_duration(1500ms), "1.50s");
  EXPECT_EQ(format_duration(-2ms), "-2.00ms");
}

TEST(TimingTest, PhasesMeasureFromThePreviousPhase) {
  base::ManualClock clock;
  base::log::Capture capture("morvath_core::timing=info");
  Timing timing("Resume", clock);
  clock.advance(30ms);
  timing.phase("window creation");
  clock.advance(5ms);
  timing.phase("renderer setup");
  timing.total();
  auto records = capture.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].message, "Resume: window creation took 30.0ms");
  EXPECT_EQ(records[1].message, "Resume: renderer setup took 5.00ms");
  EXPECT_EQ(records[2].message, "Resume: total 35.0ms");
  for (const auto& record : records) {
    EXPECT_EQ(record.target, "morvath_core::timing");
    EXPECT_EQ(record.level, base::log::Level::Info);
  }
}

}  // namespace
}  // namespace morvath
