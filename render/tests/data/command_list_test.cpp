/*
 * Checks how drawing calls are recorded into a CommandList, mostly by comparing its text dump,
 * along with the handles that commands hold. Mask calls move the list through push, activate,
 * deactivate and pop; while a mask definition is nested inside another, commands are dropped
 * instead of recorded. Two further tests cover handles from a different backend and the placement
 * of a Stage3D layer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/command_list.hpp"
#include "render/context3d.hpp"
#include "render/null_backend.hpp"
#include "render/recording_backend.hpp"

namespace render {
namespace {

const swf::Color WHITE{255, 255, 255, 255};

TEST(CommandList, NestedMaskDefinitionRecordsNothing) {
  CommandList list;
  list.push_mask();
  list.push_mask();
  list.draw_rect(WHITE, Matrix{});
  EXPECT_EQ(testing::dump_command_list(list), "PushMask\n");
  // Closes the inner definition, which was never recorded, so nothing is added. The next call
  // closes the outer one and is recorded.
  list.activate_mask();
  EXPECT_EQ(list.commands().size(), 1u);
  list.activate_mask();
  EXPECT_EQ(testing::dump_command_list(list), "PushMask\nActivateMask\n");
  EXPECT_EQ(list.maskers_in_progress(), 0u);
}

// The masker is drawn twice, once to define the mask and once to take it away, so both draws use
// the same matrix.
TEST(CommandList, MaskedObjectSequence) {
  CommandList list;
  list.push_mask();
  list.draw_rect(WHITE, Matrix::create_box(5, 5, swf::Twips(20), swf::Twips(40)));
  list.activate_mask();
  list.draw_line(swf::Color{1, 2, 3, 255}, Matrix{});
  list.deactivate_mask();
  list.draw_rect(WHITE, Matrix::create_box(5, 5, swf::Twips(20), swf::Twips(40)));
  list.pop_mask();
  EXPECT_EQ(testing::dump_command_list(list),
            "PushMask\n"
            "DrawRect rgba(255 255 255 255) matrix(5 0 0 5 20 40)\n"
            "ActivateMask\n"
            "DrawLine rgba(1 2 3 255) matrix(1 0 0 1 0 0)\n"
            "DeactivateMask\n"
            "DrawRect rgba(255 255 255 255) matrix(5 0 0 5 20 40)\n"
            "PopMask\n");
}

TEST(CommandList, DroppedDrawReleasesItsHandle) {
  BitmapHandle bitmap = std::make_shared<NullBitmapHandle>();
  std::weak_ptr<BitmapHandleImpl> watch = bitmap;
  CommandList list;
  list.push_mask();
  list.push_mask();
  // The handle has to be moved in: a reference kept by the test would hold the bitmap alive and
  // hide whether the list let go of it.
  list.render_bitmap(std::move(bitmap), Transform{}, true, PixelSnapping::Auto);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(list.commands().size(), 1u);
}

TEST(CommandList, DroppedBlendReleasesItsNestedList) {
  ShapeHandle shape = std::make_shared<NullShapeHandle>();
  std::weak_ptr<ShapeHandleImpl> watch = shape;
  CommandList inner;
  inner.render_shape(std::move(shape), Transform{});
  CommandList list;
  list.push_mask();
  list.push_mask();
  // The shape is held by the inner list alone, so it can expire only if the whole nested list is
  // destroyed.
  list.blend(std::move(inner), swf::BlendMode::Multiply);
  EXPECT_TRUE(watch.expired());
}

TEST(CommandList, NestedListsDumpIndented) {
  CommandList inner;
  inner.draw_line_rect(WHITE, Matrix{});
  CommandList list;
  list.blend(std::move(inner), swf::BlendMode::Screen);
  EXPECT_EQ(testing::dump_command_list(list),
            "Blend screen\n  DrawLineRect rgba(255 255 255 255) matrix(1 0 0 1 0 0)\n");
}

// EXPECT_DEATH runs the statement in a child process and matches the text against its error
// output, so the abort does not end the test run.
TEST(CommandListDeathTest, UnpairedActivateIsFatal) {
  CommandList list;
  EXPECT_DEATH(list.activate_mask(), "without an open mask definition");
}

// The cast to the base class hides the concrete type, leaving the check to downcast_handle at run
// time.
TEST(Handles, ForeignHandleIsFatal) {
  testing::RecordedShapeHandle recorded(1);
  EXPECT_DEATH((void)downcast_handle<NullShapeHandle>(static_cast<ShapeHandleImpl&>(recorded)), "another backend");
}

TEST(Stage3DLayer, OffsetGoesThroughTheCurrentMatrix) {
  Transform current;
  current.matrix.a = 2.0f;
  current.matrix.tx = swf::Twips(10);
  const Transform t = stage3d_layer_transform(current, 1.5, std::nan(""));
  // 1.5 pixels are 30 twips, doubled by the scale to 60 and added to the existing 10. The NaN
  // offset counts as 0.
  EXPECT_EQ(t.matrix.tx, swf::Twips(10 + 60));
  EXPECT_EQ(t.matrix.ty, swf::Twips(0));
  EXPECT_EQ(t.matrix.a, 2.0f);
}

}  // namespace
}  // namespace render
