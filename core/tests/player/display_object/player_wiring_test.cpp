// The display list inside a real player: the root movie on the stage, the
// stage laid out in the viewport, and the AVM1 frame's sweep.
#include <gtest/gtest.h>

#include "core/player/wiring/display_hooks.hpp"
#include "player_fixture.hpp"

namespace kestrune {
namespace {

std::shared_ptr<const SwfMovie> sized_movie() {
  // The fixture's movie is shared and constant, so its size is changed on a copy. The edges are in
  // twips, 20 to the pixel: 11000 x 8000 makes 550 x 400 pixels.
  auto movie = std::make_shared<SwfMovie>(*testing::one_frame_movie(30.0, 8));
  movie->header.header.stage_size = {swf::Twips(0), swf::Twips(11000), swf::Twips(0), swf::Twips(8000)};
  return movie;
}

TEST(PlayerWiringTest, TheBuiltPlayerHasItsRootClipAndLayout) {
  auto player = testing::make_test_player(
      [](PlayerBuilder& b) { b.with_movie(sized_movie()).with_viewport_dimensions(1100, 600, 1.0); });
  player.lock()->with_context([](UpdateContext& context) {
    const auto stage = *context.display_stage;
    const auto root = stage.get().children->child_at_depth(0);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->get().base.has(display_flags::movie_root));
    EXPECT_EQ(root->get().movie, context.root_movie);
    // The scale is the smaller of 1100 / 550 = 2 and 600 / 400 = 1.5. The picture is then 825
    // pixels wide, which leaves 275, half of it on the left: 137.5 pixels or 2750 twips.
    EXPECT_EQ(stage.get().stage->stage_matrix.tx.value, 2750) << "550 x 400 shown in 1100 x 600";
    EXPECT_NE(context.library.library_for_movie(context.root_movie), nullptr);
  });
  EXPECT_EQ(player.lock()->frame_rate(), 30.0);
  // The new viewport has exactly the movie's size, so an offset of 0 shows that the resize laid
  // the stage out again.
  player.lock()->set_viewport_dimensions({550, 400, 1.0});
  player.lock()->with_context(
      [](UpdateContext& context) { EXPECT_EQ(context.display_stage->get().stage->stage_matrix.tx.value, 0); });
}

TEST(PlayerWiringTest, APendingRemovalLeavesAtTheNextFrameAndTheStateOutlivesTheContext) {
  auto player = testing::make_test_player([](PlayerBuilder& b) { b.with_movie(sized_movie()); });
  player.lock()->with_context([](UpdateContext& context) {
    auto display = display_object::display_context(context);
    const auto root = *context.display_stage->get().children->child_at_depth(0);
    const auto clip = display_object::make(context.mc, DisplayObjectKind::MovieClip, context.root_movie);
    // A clip with an unload action is not dropped at once by the removal below. It stays in its
    // parent as pending until the next frame.
    clip.write(context.mc).has_unload_clip_action = true;
    display_object::replace_at_depth(display, root, clip, 5);
    display_object::remove_child(display, root, clip);
    // A pending removal moves the clip from depth d to -1 - d, here from 5 to -6, which frees
    // depth 5 for a new child.
    EXPECT_EQ(clip.get().base.depth, -6);
    // The clip is put on the execution list by hand, so that the next frame has an unloaded entry
    // to sweep out while the root keeps its own.
    display.avm1_execution_list.push_back(clip);
  });
  player.lock()->run_frame();
  player.lock()->with_context([](UpdateContext& context) {
    const auto root = *context.display_stage->get().children->child_at_depth(0);
    EXPECT_EQ(root.get().children->num_children(), 0u);
    EXPECT_EQ(context.display.avm1_execution_list, std::vector<DisplayObject>{root})
        << "the unloaded clip left the execution list";
    EXPECT_EQ(context.phase, LifecyclePhase::Idle);
  });
  player.lock()->collect_all();
}

}  // namespace
}  // namespace kestrune
