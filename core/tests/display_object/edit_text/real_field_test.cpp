// A real movie's HTML text field drawn through the player: embedded.swf stops
// its root at frame 23; going on to frame 53 places the field, whose glyphs,
// tint and mask the golden text lists.
#include <gtest/gtest.h>

#include "../tree_fixture.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/player_hooks.hpp"
#include "player_fixture.hpp"
#include "real_movie.hpp"
#include "render/recording_backend.hpp"

namespace kestrune {
namespace {

TEST(EditTextRealFieldTest, EmbeddedMoviesHtmlFieldIsDrawnOnFrame53) {
  const auto movie = testing::real_movie("embedded.swf");
  ASSERT_TRUE(movie);
  render::testing::RecordingRenderBackend backend({550, 400, 1.0});
  auto player = testing::make_test_player([&](PlayerBuilder& b) {
    b.with_movie(movie).with_viewport_dimensions(550, 400, 1.0).with_renderer(display_object::render_seam(backend));
  });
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

}  // namespace
}  // namespace kestrune
