// The built-in clock movie played by the engine, headless, on a clock the test
// holds: 2024-03-15 10:08:42.600 UTC in a zone of +01:00. The clock script's
// work is read back from the display list: the hands' rotations, the date
// fields' texts, the visibility of the second hand and the glass; then a fake
// second later, frozen or not; then a long run that must leave the operand
// stack and the collected heap where they were.
#include <gtest/gtest.h>

#include <chrono>

#include "base/clock.hpp"
#include "base/log.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/player/player.hpp"
#include "morvath/renderer/swf/player.hpp"
#include "morvath_windows/built_in_movie.hpp"
#include "render/null_backend.hpp"
#include "render/recording_backend.hpp"

namespace morvath::windows {
namespace {

using namespace std::chrono_literals;

// 2024-03-15 10:08:42.600 UTC; 11:08:42.600 local.
constexpr std::chrono::milliseconds kStart{1710497322600};

struct FaceState {
  double hour = 0, minute = 0, second = 0;
  bool second_visible = false, glass_visible = false;
  std::string day, month;
};

class ClockMovieTest : public ::testing::Test {
protected:
  void start(std::vector<std::pair<std::string, std::string>> parameters,
             std::unique_ptr<render::RenderBackend> backend = nullptr) {
    clock_.set_wall(base::Clock::Wall(kStart));
    clock_.set_local_offset(1h);
    auto movie = renderer::swf::load_embedded(built_in_movie());
    ASSERT_TRUE(movie) << movie.error().message;
    for (auto& parameter : parameters) movie->parameters.push_back(std::move(parameter));
    if (!backend) backend = std::make_unique<render::NullRenderer>(render::ViewportDimensions{550, 400, 1.0});
    player_ = renderer::swf::build_player(std::move(backend), {}, {550, 400, 1.0},
                                          std::make_shared<const kestrune::SwfMovie>(std::move(*movie)), clock_);
  }
  // One movie frame, the clock moving 20 ms with it, as at 50 frames a second.
  void frame() {
    clock_.advance(20ms);
    auto player = kestrune::lock_player_or_die(*player_);
    player->tick(20.0);
    player->render();
  }
  FaceState face() {
    auto player = kestrune::lock_player_or_die(*player_);
    return player->with_context([](kestrune::UpdateContext& context) {
      using namespace kestrune;
      FaceState state;
      const auto root = context.display_stage->get().children->child_at_depth(0);
      if (!root) return state;
      const auto clock = display_object::child_by_name(*root, wstr::WStr::from_latin1("clock"), true);
      if (!clock) return state;
      const auto child = [&](const char* name) {
        auto found = display_object::child_by_name(*clock, wstr::WStr::from_latin1(name), true);
        if (!found) ADD_FAILURE() << "the clock has no child " << name;
        return found;
      };
      const auto rotation = [&](const char* name) {
        auto hand = child(name);
        return hand ? display_object::rotation(context.mc, *hand) : NAN;
      };
      const auto visible = [&](const char* name) {
        auto clip = child(name);
        return clip && clip->get().base.has(display_flags::visible);
      };
      const auto text = [&](const char* name) {
        auto field = child(name);
        const auto edit = field ? EditText::from(*field) : std::nullopt;
        return edit ? edit->text().display() : std::string("(not a text field)");
      };
      state.hour = rotation("hour_hand");
      state.minute = rotation("minute_hand");
      state.second = rotation("second_hand");
      state.second_visible = visible("second_hand");
      state.glass_visible = visible("glass");
      state.day = text("day_txt");
      state.month = text("month_txt");
      return state;
    });
  }
  // Every 0.1 s past 10:08:42 is 0.6 degrees, and every advance by 6 degrees
  // one second, so compare angles modulo a turn.
  static double turned(double from, double to) { return std::remainder(to - from, 360.0); }

  base::ManualClock clock_;
  kestrune::PlayerHandle player_;
};

TEST_F(ClockMovieTest, TheFirstFrameShowsTheLocalTimeAndDate) {
  base::log::Capture log("warn");
  start({{"seconds_visible", "false"}});
  frame();
  const FaceState state = face();
  // 11:08 local: (11 + 8/60) x 30 = 334 degrees, -26 as _rotation keeps it;
  // the minute hand (8 + 42/60) x 6; the second hand at the beat of 42.6 s.
  EXPECT_NEAR(state.hour, -26.0, 0.001);
  EXPECT_NEAR(state.minute, 52.2, 0.001);
  EXPECT_NEAR(state.second, -104.4, 0.001);
  EXPECT_FALSE(state.second_visible);
  EXPECT_TRUE(state.glass_visible);
  EXPECT_EQ(state.day, "15");
  EXPECT_EQ(state.month, "MAR");
  for (const auto& record : log.records()) ADD_FAILURE() << record.target << ": " << record.message;
}

TEST_F(ClockMovieTest, ASecondLaterTheSecondHandHasMovedSixDegreesUnlessFrozen) {
  struct Case {
    const char* freeze_time;
    double moved;
  };
  for (const Case c : {Case{nullptr, 6.0}, Case{"false", 6.0}, Case{"true", 0.0}}) {
    SCOPED_TRACE(c.freeze_time ? c.freeze_time : "(no freeze_time)");
    std::vector<std::pair<std::string, std::string>> parameters;
    if (c.freeze_time) parameters.emplace_back("freeze_time", c.freeze_time);
    start(parameters);
    frame();
    const FaceState first = face();
    EXPECT_TRUE(first.second_visible);
    // One fake second, the last two frames of it run by the player.
    clock_.advance(1s - 40ms);
    frame();
    frame();
    const FaceState later = face();
    EXPECT_NEAR(turned(first.second, later.second), c.moved, 0.001);
    EXPECT_NEAR(turned(first.minute, later.minute), c.moved / 60, 0.001);
    EXPECT_EQ(later.day, "15");
  }
}

TEST_F(ClockMovieTest, FramesReachTheBackendOnlyWhenAHandMoves) {
  auto recording = std::make_unique<render::testing::RecordingRenderBackend>();
  const auto* backend = recording.get();
  start({}, std::move(recording));
  for (int i = 0; i < 10; ++i) frame();
  const std::size_t before = backend->frames().size();
  // Two seconds at 50 frames a second: the second hand beats ten times, the
  // minute hand turns with it; the other 90 frames show nothing new.
  for (int i = 0; i < 100; ++i) frame();
  const std::size_t submitted = backend->frames().size() - before;
  EXPECT_GE(submitted, 10u);
  EXPECT_LE(submitted, 12u);
}

TEST_F(ClockMovieTest, TenThousandFramesLeaveTheStackAndTheHeapFlat) {
  start({});
  const auto measure = [&] {
    auto player = kestrune::lock_player_or_die(*player_);
    player->collect_all();
    const std::size_t stack = player->with_context([](kestrune::UpdateContext& c) { return c.avm1.stack_len(); });
    return std::pair{stack, player->heap_metrics()};
  };
  for (int i = 0; i < 100; ++i) frame();
  const auto [stack_before, heap_before] = measure();
  for (int i = 0; i < 10'000; ++i) frame();
  const auto [stack_after, heap_after] = measure();
  EXPECT_EQ(stack_after, stack_before);
  EXPECT_EQ(heap_after.live_objects, heap_before.live_objects);
  EXPECT_LE(heap_after.live_bytes, heap_before.live_bytes + 4096);
  // The collector ran on its own during the run, not only when asked.
  EXPECT_GT(heap_after.collections, heap_before.collections + 1);
  RecordProperty("live_bytes", std::to_string(heap_after.live_bytes));
  RecordProperty("collections", std::to_string(heap_after.collections));
  RecordProperty("freed_objects", std::to_string(heap_after.freed_objects));
}

}  // namespace
}  // namespace morvath::windows
