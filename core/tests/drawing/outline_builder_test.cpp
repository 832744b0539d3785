/*
 * Checks the step from outline callbacks in floats to drawing commands in whole twips with y
 * flipped. glyph_point is tested alone on extreme values; the builder tests then feed a Drawing
 * and read the commands of its current fill, so start_fill comes before the builder is used.
 */
#include "core/drawing/outline_builder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace kestrune {
namespace outline_builder_test {

swf::Point pt(std::int32_t x, std::int32_t y) { return swf::Point{swf::Twips(x), swf::Twips(y)}; }

TEST(OutlineBuilderTest, CoordinatesFlipYAndTruncateWithSaturation) {
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y;
    swf::Point expected;
  };
  // y must be negated before it is narrowed: negating a saturated MAX would give MIN + 1, not the
  // MIN expected for 3.0e9. NaN becomes 0 on both axes.
  const Case cases[] = {
      {10.9f, 20.9f, pt(10, -20)},
      {-10.9f, -20.9f, pt(-10, 20)},
      {3.0e9f, 0.0f, pt(MAX, 0)},
      {0.0f, 3.0e9f, pt(0, MIN)},
      {-3.0e9f, -3.0e9f, pt(MIN, MAX)},
      {nan, nan, pt(0, 0)},
      {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), pt(MAX, MAX)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glyph_point(c.x, c.y), c.expected) << c.x << ", " << c.y;
  }
}

TEST(OutlineBuilderTest, EachOperationPushesItsCommand) {
  Drawing drawing;
  drawing.start_fill(swf::ColorFill{});
  DrawingOutlineBuilder builder(drawing);
  builder.move_to(0, 0);
  builder.line_to(10.5f, 0);
  builder.quad_to(20, 5, 20, 10);
  builder.curve_to(15, 20, 5, 20, 0, 10);
  // The pen stands at (0, -10) after the cubic, away from the contour's start, so closing adds a
  // line back to (0, 0).
  builder.close();

  const std::vector<DrawCommand> expected{
      render::MoveTo{pt(0, 0)},  // the fill's own start
      render::MoveTo{pt(0, 0)},
      render::LineTo{pt(10, 0)},
      render::QuadraticCurveTo{pt(20, -5), pt(20, -10)},
      render::CubicCurveTo{pt(15, -20), pt(5, -20), pt(0, -10)},
      render::LineTo{pt(0, 0)},  // the close
  };
  EXPECT_EQ(drawing.current_fill()->commands, expected);
}

TEST(OutlineBuilderTest, CloseAtTheStartAddsNothing) {
  Drawing drawing;
  drawing.start_fill(swf::ColorFill{});
  DrawingOutlineBuilder builder(drawing);
  builder.move_to(0, 0);
  builder.line_to(10, 0);
  builder.line_to(0, 0);
  const std::size_t before = drawing.current_fill()->commands.size();
  builder.close();
  EXPECT_EQ(drawing.current_fill()->commands.size(), before);
}

}  // namespace
}  // namespace kestrune
