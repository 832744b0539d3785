// Real movies with the mouse update installed: 300 frames, each followed by
// a mutation step that re-picks again, with the mouse where the screensaver
// leaves it (0, 0); the AS2 movie also under a clicking mouse.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/player/mouse_update.hpp"
#include "preload_fixture.hpp"
#include "timeline_fixture.hpp"

namespace kestrune {
namespace {

class CursorLog final : public NullUiBackend {
public:
  explicit CursorLog(std::shared_ptr<std::vector<MouseCursor>> cursors) : cursors_(std::move(cursors)) {}
  void set_mouse_cursor(MouseCursor cursor) override { cursors_->push_back(cursor); }

private:
  std::shared_ptr<std::vector<MouseCursor>> cursors_;
};

struct MouseRun {
  int hover_changes = 0;
  std::shared_ptr<std::vector<MouseCursor>> cursors = std::make_shared<std::vector<MouseCursor>>();
};

// `click_every`: a press and a release at (x, y) every so many frames; 0 for none.
MouseRun run_with_mouse(const std::shared_ptr<const SwfMovie>& movie, int frames, int click_every = 0,
                        TwipsPoint at = {}) {
  MouseRun out;
  test::TimelinePlayer player(movie, [&](PlayerBuilder& b) { b.with_ui(std::make_unique<CursorLog>(out.cursors)); });
  std::optional<InteractiveObject> hovered;
  for (int frame = 1; frame <= frames; ++frame) {
    player.step();
    player.player.lock()->apply_update([&](UpdateContext& context) {
      context.mouse_position = at;
      if (click_every == 0 || frame % click_every != 0) return;
      bool handled = false;
      context.input.pressed_keys = {1};
      player::update_mouse_state(context, {mouse_button_bit(MouseButton::Left), false}, handled);
      context.input.pressed_keys.clear();
      player::update_mouse_state(context, {mouse_button_bit(MouseButton::Left), true}, handled);
    });
    player.with([&](UpdateContext& context) {
      if (!(context.display.mouse.hovered == hovered)) ++out.hover_changes;
      hovered = context.display.mouse.hovered;
    });
    // What the mouse state holds must survive a full collection.
    if (frame % 50 == 0) player.player.lock()->collect_all();
  }
  return out;
}

TEST(MouseFixtures, TheClockFaceGetsNoRollEventsAndNoCursor) {
  const auto movie = test::load_movie(OSTREL_CLOCK_FACE_SWF);
  ASSERT_TRUE(movie);
  const MouseRun run = run_with_mouse(movie, 300);
  EXPECT_EQ(run.hover_changes, 0);
  EXPECT_TRUE(run.cursors->empty());
}

TEST(MouseFixtures, TheAs2MovieRunsUnderAStillAndAClickingMouse) {
  const auto movie = test::load_movie(std::filesystem::path(OSTREL_FIXTURES_DIR) / "real/as2/as2.swf");
  ASSERT_TRUE(movie);
  const MouseRun still = run_with_mouse(movie, 300);
  EXPECT_TRUE(still.cursors->empty()) << "nothing interactive lies at (0, 0)";
  // The movie's shapes under the centre are no buttons: presses and
  // releases go to the stage and nothing becomes hovered.
  const MouseRun clicking = run_with_mouse(movie, 300, 10, {5500, 4000});
  EXPECT_EQ(clicking.hover_changes, 0);
  EXPECT_TRUE(clicking.cursors->empty());
}

}  // namespace
}  // namespace kestrune
