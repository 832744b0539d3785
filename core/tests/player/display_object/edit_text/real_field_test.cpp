// Real movies' text fields drawn through the player: embedded.swf stops its
// root at frame 23, and going on to frame 53 places its HTML field; the
// built-in clock face fills its windows from the clock. The golden texts
// list each field's mask, glyphs and tint.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "../../../display_object/tree_fixture.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "player_fixture.hpp"
#include "real_movie.hpp"
#include "render/recording_backend.hpp"
#include "base/testing/paths.hpp"

namespace kestrune {
namespace {

// Draws the text fields of real movies into a recording backend and compares the recorded commands
// with golden texts. Both tests run frames first and render afterwards, then take the last
// recorded frame. The first moves the root by a seek to reach its field; the second feeds the
// movie a manual clock and also reads the field texts from the tree before drawing.
TEST(EditTextRealFieldTest, EmbeddedMoviesHtmlFieldIsDrawnOnFrame53) {
  const auto movie = testing::real_movie("embedded.swf");
  ASSERT_TRUE(movie);
  // Declared before the player that draws into it, so it is destroyed after the player.
  render::testing::RecordingRenderBackend backend({550, 400, 1.0});
  auto player = testing::make_test_player([&](PlayerBuilder& b) {
    b.with_movie(movie).with_viewport_dimensions(550, 400, 1.0).with_renderer(display_object::render_seam(backend));
  });
  // One run per frame: 23 runs bring the root to frame 23, which the check below confirms before
  // the seek.
  for (int frame = 0; frame < 23; ++frame) player.lock()->run_frame();
  player.lock()->with_context([](UpdateContext& context) {
    const DisplayObject root = *context.display_stage->get().children->child_at_depth(0);
    EXPECT_EQ(context.hooks.current_frame(context), std::optional<std::uint16_t>(23)) << "the root stopped";
    DisplayContext display = display_object::display_context(context);
    MovieClip::expect(root).seek_frame(display, 53, true);
  });
  player.lock()->render();
  ASSERT_FALSE(backend.frames().empty());
  const std::string& commands = backend.frames().back().commands;
  test::expect_golden("real_embedded_html_field", commands);
}

// The texts of every text field in the tree, in drawing order.
void collect_texts(DisplayObject object, std::vector<std::string>& texts, int depth = 0) {
  // Bounds the recursion: objects at depths 0 to 32 are visited and anything deeper is skipped
  // without an error.
  if (depth > 32) return;
  if (const auto field = EditText::from(object)) texts.push_back(field->text().to_utf8_lossy().into_string());
  if (const auto& children = object.get().children) {
    // The walk goes over a snapshot of the render list, by index, so the recursion does not
    // iterate the live list.
    const RenderListSnapshot snapshot = children->snapshot();
    for (std::size_t i = 0; i < snapshot.size(); ++i) collect_texts(snapshot[i], texts, depth + 1);
  }
}

TEST(EditTextRealFieldTest, TheClockFaceShowsTheDateAndItsNameOn14March) {
  std::ifstream in(OSTREL_CLOCK_FACE_SWF, std::ios::binary);
  // The stream is opened in binary mode because a text mode may alter bytes on some platforms and
  // damage the movie data.
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto parsed = SwfMovie::from_data(bytes, OSTREL_CLOCK_FACE_SWF);
  ASSERT_TRUE(parsed);
  const auto movie = std::make_shared<const SwfMovie>(std::move(*parsed));
  // 2026-03-14 12:00 UTC, in a zone at UTC.
  auto clock = std::make_shared<base::ManualClock>(
      std::chrono::system_clock::time_point{std::chrono::milliseconds(1'773'489'600'000)});
  render::testing::RecordingRenderBackend backend({550, 400, 1.0});
  auto player = testing::make_test_player(
      [&](PlayerBuilder& b) {
        b.with_movie(movie).with_viewport_dimensions(550, 400, 1.0).with_renderer(display_object::render_seam(backend));
      },
      clock);
  // The clock moves only here, by 1000 / 24 = 41 whole milliseconds after each frame. Three rounds
  // add 123 ms, so the date stays 14 March whatever day the test runs on.
  for (int frame = 0; frame < 3; ++frame) {
    player.lock()->run_frame();
    clock->advance(std::chrono::milliseconds(1000) / 24);
  }
  std::vector<std::string> texts;
  player.lock()->with_context([&](UpdateContext& context) { collect_texts(*context.display_stage, texts); });
  // Each string must equal the whole text of some field; a longer text that merely contains it
  // does not count. Other fields may hold anything.
  for (const char* shown : {"14", "MAR", "OSTREL"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
  player.lock()->render();
  ASSERT_FALSE(backend.frames().empty());
  test::expect_golden("real_clock_face_text_fields", backend.frames().back().commands);
}

}  // namespace
}  // namespace kestrune
