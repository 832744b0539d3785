/*
 * Checks the pure computation that turns a window size, a movie size and the stage settings into
 * scales, matrices, visible bounds and a resize notice. Each test changes one input of a common
 * 550 by 400 pixel movie and compares the results with numbers worked out by hand. Offsets and
 * bounds are in twips, 20 to a pixel, while window and stage sizes are in pixels. The computation
 * keeps no state, so a caller passes in the previous stage size to learn whether it changed.
 */
#include <gtest/gtest.h>

#include "core/display_object/stage_layout.hpp"

namespace kestrune {
namespace {

// The old stage size equals the movie size, so a resize is reported only if the computed size
// differs from 550 by 400.
StageLayoutInput window(std::uint32_t w, std::uint32_t h, ScaleMode mode, double scale_factor = 1.0) {
  StageLayoutInput in;
  in.viewport = {w, h, scale_factor};
  in.movie_width = 550;
  in.movie_height = 400;
  in.header_rect = {swf::Twips(0), swf::Twips(11000), swf::Twips(0), swf::Twips(8000)};
  in.scale_mode = mode;
  in.old_stage_width = 550;
  in.old_stage_height = 400;
  return in;
}

TEST(StageLayoutTest, ShowAllCentresAndLetterboxesOnlyWhenAsked) {
  auto in = window(1100, 600, ScaleMode::ShowAll);
  auto out = compute_stage_layout(in);
  // The smaller of 1100 / 550 = 2 and 600 / 400 = 1.5 wins. The movie is then 825 pixels wide, and
  // half of the 275 left over is 137.5 pixels, or 2750 twips.
  EXPECT_DOUBLE_EQ(out.scale_x, 1.5);
  EXPECT_EQ(out.viewport_matrix.tx.value, 2750);
  EXPECT_EQ(out.viewport_matrix.ty.value, 0);
  EXPECT_FALSE(out.letterbox_bars);
  EXPECT_EQ(out.view_bounds.x_min.value, -1833);  // the window mapped back: 137.5 px / 1.5
  in.letterboxed = true;
  out = compute_stage_layout(in);
  EXPECT_TRUE(out.letterbox_bars);
  EXPECT_EQ(out.view_bounds, (swf::Rectangle{swf::Twips(0), swf::Twips(11000), swf::Twips(0), swf::Twips(8000)}));
}

TEST(StageLayoutTest, NoBorderCropsAndExactFitStretches) {
  const auto no_border = compute_stage_layout(window(1100, 600, ScaleMode::NoBorder));
  EXPECT_DOUBLE_EQ(no_border.scale_y, 2.0);
  // At scale 2 the movie is 800 pixels high in a window of 600. The 200 too many are split, giving
  // -100 pixels or -2000 twips, which is 1000 in stage units.
  EXPECT_EQ(no_border.viewport_matrix.ty.value, -2000);
  EXPECT_EQ(no_border.view_bounds.y_min.value, 1000);
  EXPECT_EQ(no_border.view_bounds.y_max.value, 7000);

  const auto exact = compute_stage_layout(window(1100, 600, ScaleMode::ExactFit));
  EXPECT_DOUBLE_EQ(exact.scale_x, 2.0);
  EXPECT_DOUBLE_EQ(exact.scale_y, 1.5);
  EXPECT_EQ(exact.viewport_matrix.tx.value, 0);
  EXPECT_EQ(exact.viewport_matrix.ty.value, 0);
}

TEST(StageLayoutTest, NoScaleResizesTheStageOnceAndOtherModesNever) {
  auto in = window(1000, 800, ScaleMode::NoScale, 2.0);
  const auto first = compute_stage_layout(in);
  // The window is divided by its scale factor: 1000 / 2 = 500 and 800 / 2 = 400. Only the width
  // differs from the old size, and that is enough for a resize.
  EXPECT_EQ(first.stage_width, 500u);
  EXPECT_EQ(first.stage_height, 400u);
  EXPECT_TRUE(first.fire_resize);
  in.old_stage_width = first.stage_width;
  in.old_stage_height = first.stage_height;
  EXPECT_FALSE(compute_stage_layout(in).fire_resize);
  EXPECT_FALSE(compute_stage_layout(window(300, 200, ScaleMode::ShowAll)).fire_resize);
}

TEST(StageLayoutTest, AlignmentStrings) {
  struct Case {
    const char* text;
    std::uint8_t align;
  };
  // Letters count in either case, repeats merge and unknown letters are ignored.
  for (const auto& c : {Case{"TR", kAlignTop | kAlignRight}, Case{"lb", kAlignLeft | kAlignBottom}, Case{"", 0},
                        Case{"X", 0}, Case{"TTL", kAlignTop | kAlignLeft}})
    EXPECT_EQ(stage_align_from_wstr(wstr::WStr::from_latin1(c.text)), c.align) << c.text;

  auto in = window(1100, 600, ScaleMode::ShowAll);
  in.align = kAlignTop | kAlignRight;
  const auto tr = compute_stage_layout(in);
  // Right alignment puts all 275 spare pixels on the left: 275 * 20 = 5500 twips.
  EXPECT_EQ(tr.viewport_matrix.tx.value, 5500);
  EXPECT_EQ(tr.viewport_matrix.ty.value, 0);
}

TEST(StageLayoutTest, AHeaderOriginMovesTheStageMatrix) {
  auto in = window(1100, 600, ScaleMode::ShowAll);
  in.header_rect.x_min = swf::Twips(200);
  const auto out = compute_stage_layout(in);
  // The header's origin of 200 twips is scaled by 1.5 and taken off the centring offset.
  EXPECT_EQ(out.stage_matrix.tx.value, 2750 - 300);
}

TEST(StageLayoutTest, ZeroSizesLayOutAtScaleOne) {
  // In turn the window, the movie width and the scale factor are zero; each would otherwise lead
  // to a division by zero or a scale of zero.
  for (auto [w, h, mw, sf] : {std::tuple{0u, 0u, 550.0, 1.0}, {1100u, 600u, 0.0, 1.0}, {1100u, 600u, 550.0, 0.0}}) {
    auto in = window(w, h, ScaleMode::ShowAll, sf);
    in.movie_width = mw;
    const auto out = compute_stage_layout(in);
    EXPECT_EQ(out.scale_x, 1.0);
    EXPECT_EQ(out.viewport_matrix.tx.value, 0);
    EXPECT_EQ(out.viewport_matrix.ty.value, 0);
  }
  auto in = window(1000, 800, ScaleMode::NoScale, 0.0);
  EXPECT_EQ(compute_stage_layout(in).stage_width, 1000u);
}

}  // namespace
}  // namespace kestrune
