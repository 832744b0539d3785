/*
 * Checks the geometry helpers that work on shape records and draw commands: hit tests for fills
 * and strokes, bounds of curves and shapes, glyph conversion, and the splitting of cubics. Points
 * are chosen just inside and just outside a known outline, so a wrong comparison or rounding flips
 * a result. Coordinates are in twips, with y growing downwards, and most expected numbers follow
 * from the middle of a symmetric curve.
 */
#include <gtest/gtest.h>

#include "render/shape_utils.hpp"

namespace render::shape_utils {
namespace {

using swf::Twips;

swf::Point pt(int x, int y) { return swf::Point{Twips(x), Twips(y)}; }

swf::ShapeRecord style(std::optional<swf::Point> move, std::optional<std::uint32_t> fill1,
                       std::optional<std::uint32_t> line = std::nullopt) {
  swf::StyleChangeData change;
  change.move_to = move;
  change.fill_style_1 = fill1;
  change.line_style = line;
  return swf::StyleChange(std::move(change));
}
swf::ShapeRecord edge(int dx, int dy) { return swf::StraightEdge{swf::PointDelta{Twips(dx), Twips(dy)}}; }

// The edges run clockwise on screen with the fill on side 1 and return to the start, so the
// outline is closed.
swf::DefineShape square_shape() {
  swf::DefineShape shape;
  shape.styles.fill_styles.push_back(swf::ColorFill{});
  shape.shape_records = {style(pt(0, 0), 1), edge(100, 0), edge(0, 100), edge(-100, 0), edge(0, -100)};
  return shape;
}

TEST(ShapeHitTest, CrossingRuleOnTheBoundary) {
  const swf::DefineShape shape = square_shape();
  struct Case {
    swf::Point p;
    bool hit;
  };
  // The top edge at y = 0 belongs to the shape and the bottom edge at y = 100 does not. Two shapes
  // stacked on one edge therefore never both claim a point on it.
  const Case cases[] = {{pt(50, 50), true}, {pt(50, 0), true}, {pt(50, 100), false}, {pt(150, 50), false}};
  for (const Case& c : cases)
    EXPECT_EQ(shape_hit_test(shape, c.p, Matrix{}), c.hit) << c.p.x.value << "," << c.p.y.value;
  EXPECT_FALSE(shape_hit_test(swf::DefineShape{}, pt(0, 0), Matrix{}));
}

TEST(ShapeHitTest, HairlineIsHalfAStagePixelWide) {
  swf::DefineShape shape;
  shape.styles.line_styles.push_back(swf::LineStyle{});
  shape.shape_records = {style(pt(0, 0), std::nullopt, 1), edge(1000, 0)};
  Matrix half;
  half.a = half.d = 0.5f;  // h = 20 * 0.5 / 2 = 5 twips
  // A distance equal to the half width still counts as a hit: 5 twips is on the line and 6 is off
  // it.
  EXPECT_TRUE(shape_hit_test(shape, pt(500, 5), half));
  EXPECT_FALSE(shape_hit_test(shape, pt(500, 6), half));
}

TEST(ShapeHitTest, CurvedEdges) {
  swf::DefineShape shape;
  shape.styles.fill_styles.push_back(swf::ColorFill{});
  // A lens: a curve out to the right and a straight line back.
  shape.shape_records = {
      style(pt(0, 0), 1),
      swf::CurvedEdge{swf::PointDelta{Twips(200), Twips(100)}, swf::PointDelta{Twips(-200), Twips(100)}},
      edge(0, -200)};
  // The curve goes from (0, 0) to (0, 200) with its control at (200, 100), so halfway it reaches x
  // = 0.5 * 200 = 100. At y = 100 the lens spans x from 0 to 100.
  EXPECT_TRUE(shape_hit_test(shape, pt(50, 100), Matrix{}));
  EXPECT_FALSE(shape_hit_test(shape, pt(150, 100), Matrix{}));
  EXPECT_FALSE(shape_hit_test(shape, pt(-10, 100), Matrix{}));
}

TEST(WindingNumberLine, ExtremeCoordinatesDoNotOverflow) {
  // The minimum is written as a subtraction because 2147483648 does not fit in an int. Differences
  // between these corners reach 2^32 - 1, and the product of two such differences passes the
  // signed 64-bit range as well.
  const swf::Point low = pt(-2147483647 - 1, -2147483647 - 1), high = pt(2147483647, 2147483647);
  // A downward edge counts points to its left, as the square's right edge does.
  EXPECT_EQ(winding_number_line(pt(-2147483647 - 1, 0), low, high), 1);
  EXPECT_EQ(winding_number_line(pt(2147483647, 0), low, high), 0);
}

TEST(DrawCommandHitTests, FillClosesTheSubPathAndCubicsCount) {
  // The sloping side is where x + y = 200, so (20, 20) lies inside and (180, 180) beyond it.
  const std::vector<DrawCommand> open_triangle = {MoveTo{pt(0, 0)}, LineTo{pt(200, 0)}, LineTo{pt(0, 200)}};
  EXPECT_TRUE(draw_command_fill_hit_test(open_triangle, FillRule::NonZero, pt(20, 20)));
  EXPECT_FALSE(draw_command_fill_hit_test(open_triangle, FillRule::NonZero, pt(180, 180)));
  // Halfway along, x is 0.375 * 400 + 0.375 * 400 = 300 and y is 200. The point at x = 200 is
  // inside the fill, x = 350 is outside, and only x = 300 lies on the stroke.
  const std::vector<DrawCommand> bulge = {MoveTo{pt(0, 0)}, CubicCurveTo{pt(400, 0), pt(400, 400), pt(0, 400)}};
  EXPECT_TRUE(draw_command_fill_hit_test(bulge, FillRule::EvenOdd, pt(200, 200)));
  EXPECT_FALSE(draw_command_fill_hit_test(bulge, FillRule::EvenOdd, pt(350, 200)));
  EXPECT_TRUE(draw_command_stroke_hit_test(bulge, Twips(20), pt(300, 200), Matrix{}));
  EXPECT_FALSE(draw_command_stroke_hit_test(bulge, Twips(20), pt(200, 200), Matrix{}));
  // No closing segment is tested for strokes.
  EXPECT_FALSE(draw_command_stroke_hit_test(open_triangle, Twips(20), pt(0, 100), Matrix{}));
}

TEST(QuadraticStrokeHit, OneAndThreeRootCases) {
  // The point straight above the apex of a symmetric curve, and one off to the side.
  EXPECT_TRUE(quadratic_stroke_hit(pt(100, 45), 6, pt(0, 0), pt(100, 100), pt(200, 0)));
  // The apex is at (100, 50), so this point is 6 away with a limit of 5. The point above it is 5
  // away with a limit of 6, and the one below is 20 away with a limit of 25.
  EXPECT_FALSE(quadratic_stroke_hit(pt(100, 56), 5, pt(0, 0), pt(100, 100), pt(200, 0)));
  EXPECT_TRUE(quadratic_stroke_hit(pt(100, 30), 25, pt(0, 0), pt(100, 100), pt(200, 0)));
}

TEST(CurveBounds, QuadraticAndCubic) {
  // The bounds follow the curve and not its control point: y peaks at 0.5 * 200 = 100, not 200.
  EXPECT_EQ(quadratic_curve_bounds(pt(0, 0), Twips(0), pt(100, 200), pt(200, 0)),
            (swf::Rectangle{Twips(0), Twips(200), Twips(0), Twips(100)}));
  // A width of 10 adds 5 on each side, which gives a flat curve some height too.
  EXPECT_EQ(quadratic_curve_bounds(pt(0, 0), Twips(10), pt(100, 0), pt(200, 0)),
            (swf::Rectangle{Twips(-5), Twips(205), Twips(-5), Twips(5)}));
  // At the middle y is 0.75 * 400 = 300, so the control points at 400 do not widen the box.
  EXPECT_EQ(cubic_curve_bounds(pt(0, 0), Twips(0), pt(0, 400), pt(400, 400), pt(400, 0)),
            (swf::Rectangle{Twips(0), Twips(400), Twips(0), Twips(300)}));
}

TEST(CalculateShapeBounds, FromTheRecords) {
  swf::DefineShape shape;
  // The move supplies the curve's start. The control is at (120, 220) and the end at (220, 20), so
  // y peaks at 0.25 * 20 + 0.5 * 220 + 0.25 * 20 = 120.
  shape.shape_records = {style(pt(20, 20), std::nullopt), swf::CurvedEdge{swf::PointDelta{Twips(100), Twips(200)},
                                                                          swf::PointDelta{Twips(100), Twips(-200)}}};
  EXPECT_EQ(calculate_shape_bounds(shape.shape_records),
            (swf::Rectangle{Twips(20), Twips(220), Twips(20), Twips(120)}));
  // With no records there is no point to start from, so the result is the invalid rectangle and
  // not one at the origin.
  EXPECT_EQ(calculate_shape_bounds({}), invalid_rectangle());
}

TEST(GlyphToShape, BoundsFromRecordsWhenAPoint) {
  swf::Glyph glyph;
  glyph.shape_records = square_shape().shape_records;
  // A default rectangle has no extent, so the bounds must be worked out from the records instead.
  glyph.bounds = swf::Rectangle{};
  const swf::DefineShape shape = glyph_to_shape(glyph);
  EXPECT_EQ(shape.shape_bounds, (swf::Rectangle{Twips(0), Twips(100), Twips(0), Twips(100)}));
  EXPECT_EQ(shape.flags, 5);
  EXPECT_EQ(shape.version, 2);
  // The glyph's records use fill index 1, so the converted shape needs one fill for that index to
  // name.
  ASSERT_EQ(shape.styles.fill_styles.size(), 1u);
  EXPECT_EQ(std::get<swf::ColorFill>(shape.styles.fill_styles[0]).color, (swf::Color{255, 255, 255, 255}));
  // These bounds deliberately disagree with the square, which shows that they are taken over and
  // not recalculated.
  glyph.bounds = swf::Rectangle{Twips(-1), Twips(5), Twips(-2), Twips(6)};
  EXPECT_EQ(glyph_to_shape(glyph).shape_bounds, *glyph.bounds);
}

TEST(CubicToQuadratics, PiecesFollowTheCubic) {
  const auto pieces = cubic_to_quadratics({0, 0}, {0, 10}, {10, 10}, {10, 0}, 0.01);
  // One quadratic cannot follow this arch within 0.01, so it must be split. The outer ends must
  // still match the cubic exactly.
  ASSERT_GT(pieces.size(), 1u);
  EXPECT_DOUBLE_EQ(pieces.front().start.x, 0);
  EXPECT_DOUBLE_EQ(pieces.back().end.x, 10);
  // A straight cubic needs one piece.
  EXPECT_EQ(cubic_to_quadratics({0, 0}, {1, 0}, {2, 0}, {3, 0}, 0.01).size(), 1u);
}

}  // namespace
}  // namespace render::shape_utils
