// A real movie's text field bound to a variable: it binds when its frame
// places it.
#include <gtest/gtest.h>

#include "base/file.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "player_fixture.hpp"
#include "real_movie.hpp"
#include "swf/container.hpp"

namespace kestrune {
namespace {

using testing::real_movie;

// Plays a real movie until a text field with a given variable name turns up, then checks that this
// field is bound. This helper walks the display tree from the stage down, taking a parent before
// its children, and appends each text field to the caller's list without clearing it. The test
// uses it in two passes: one after each frame to find the field, and one afterwards to inspect it.
void collect_fields(DisplayObject object, std::vector<DisplayObject>& out) {
  if (object.kind == DisplayObjectKind::EditText) out.push_back(object);
  if (const auto& children = object.get().children)
    for (const auto& child : children->render_list()) collect_fields(child, out);
}

TEST(EditTextBindingRealTest, TheFieldBoundToMyTextVariableBinds) {
  const auto movie = real_movie("as2/as2.swf");
  ASSERT_TRUE(movie);
  auto player = testing::make_test_player([&](PlayerBuilder& b) { b.with_movie(movie); });
  int bound = 0;
  // The loop ends at the first frame that shows the field, or after 100 frames. The playing flag
  // is set after run_frame, so it is in place for the next round.
  for (int frame = 0; frame < 100 && bound == 0; ++frame) {
    player.lock()->run_frame();
    player.lock()->with_context([&](UpdateContext& context) {
      // The movie stops its root early; the test plays on through its
      // frames to reach the field.
      if (const auto& children = context.display_stage->get().children)
        for (const DisplayObject level : children->render_list())
          if (const auto clip = MovieClip::from(level)) clip->set_flag(context.mc, movie_clip_flags::PLAYING, true);
      std::vector<DisplayObject> fields;
      collect_fields(*context.display_stage, fields);
      for (const DisplayObject field : fields) {
        const auto& variable = field.get().variable_name;
        if (variable && variable->as_wstr().display() == "myTextVariable") ++bound;
      }
    });
  }
  ASSERT_EQ(bound, 1) << "the field never appeared";
  // The count starts again because the second pass finds the same field anew; without the reset,
  // the last check would see 2.
  bound = 0;
  player.lock()->with_context([&](UpdateContext& context) {
    std::vector<DisplayObject> fields;
    collect_fields(*context.display_stage, fields);
    for (const DisplayObject field : fields) {
      const auto& variable = field.get().variable_name;
      if (!variable || variable->as_wstr().display() != "myTextVariable") continue;
      EXPECT_TRUE(field.get().bound_to);
      EXPECT_TRUE(field.get().has_avm1_object);
      ++bound;
    }
    // A field still waiting for its variable would be listed here, so the list must be empty once
    // the binding is made.
    EXPECT_TRUE(context.display.unbound_text_fields.empty());
  });
  EXPECT_EQ(bound, 1);
}

}  // namespace
}  // namespace kestrune
