/*
 * Checks the functions that turn rectangles, round rectangles, command lists and triangles into
 * commands on a Drawing. Sizes go in as pixels in floating point and come out as whole twips, 20
 * to the pixel, so much of the work lies in truncation, saturation and NaN. Most path tests set a
 * stroke first, draw, and then read the result back through one helper that joins the strokes
 * wherever the Drawing holds them. The last test sends a mix of shapes to a backend and compares
 * the recording with a stored one.
 */
#include "core/drawing/graphics_shapes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "shape_dump.hpp"

namespace kestrune::graphics {
namespace {

swf::Point pt(std::int32_t x, std::int32_t y) { return swf::Point{swf::Twips(x), swf::Twips(y)}; }
DrawCommand move(std::int32_t x, std::int32_t y) { return render::MoveTo{pt(x, y)}; }
DrawCommand line(std::int32_t x, std::int32_t y) { return render::LineTo{pt(x, y)}; }

// A stroke has to be set before drawing, since stroked() reads stroke paths alone and would find
// nothing from a fill.
swf::LineStyle hairline() { return make_line_style(LineStyleParams{.thickness = 1}); }

// The commands the strokes of a drawing received, in order. Each stroke
// opens with a move to the pen, and committing a stroke starts another:
// of consecutive moves only the last one counts, and a last move to where
// the pen already is drew nothing.
std::vector<DrawCommand> stroked(const Drawing& drawing) {
  std::vector<DrawCommand> all;
  const auto add = [&](const DrawingLine& line) { all.insert(all.end(), line.commands.begin(), line.commands.end()); };
  // Strokes are gathered from oldest to newest: committed paths, then those waiting for an open
  // fill, then the one in progress. Another order would join the segments wrongly. Fills among the
  // committed paths are skipped.
  for (const DrawingPath& path : drawing.paths())
    if (const auto* line = std::get_if<DrawingLine>(&path)) add(*line);
  for (const DrawingLine& line : drawing.pending_lines()) add(line);
  if (drawing.current_line()) add(*drawing.current_line());
  std::vector<DrawCommand> out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const bool is_move = std::holds_alternative<render::MoveTo>(all[i]);
    // For example, setting a style at the origin and then drawing from (20, 40) gives move(0, 0),
    // move(20, 40); the first is dropped because it drew nothing.
    if (is_move && i + 1 < all.size() && std::holds_alternative<render::MoveTo>(all[i + 1])) continue;
    out.push_back(all[i]);
  }
  // The loop above leaves at most one move at the end, so a single check is enough. The size test
  // comes first because the comparison reads the element before the last.
  if (out.size() > 1 && std::holds_alternative<render::MoveTo>(out.back()) &&
      end_point(out.back()) == end_point(out[out.size() - 2]))
    out.pop_back();
  return out;
}

// Gives the four corners the same pair of radii, in pixels.
RoundRectRadii all(double rx, double ry) { return {{rx, ry}, {rx, ry}, {rx, ry}, {rx, ry}}; }

TEST(GraphicsShapes, RectanglesAreClosedAndTheirFarCornerSaturates) {
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  struct Case {
    double x, y, w, h;
    std::vector<DrawCommand> expected;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {1, 2, 3, 4, {move(20, 40), line(80, 40), line(80, 120), line(20, 120), line(20, 40)}},
      // Pixels to twips truncate toward zero.
      {0.04, -0.04, 1, 1, {move(0, 0), line(20, 0), line(20, 20), line(0, 20), line(0, 0)}},
      // A width of NaN is a rectangle of zero width at x.
      {5, 0, nan, 1, {move(100, 0), line(100, 0), line(100, 20), line(100, 20), line(100, 0)}},
      // Where twips(x) + twips(width) would wrap to a negative number it saturates.
      {1e10, 0, 1e10, 1, {move(MAX, 0), line(MAX, 0), line(MAX, 20), line(MAX, 20), line(MAX, 0)}},
  };
  for (const Case& c : cases) {
    Drawing drawing;
    drawing.set_line_style(hairline());
    // Sides are turned into twips and added to the corner: x = 1 and width 3 give 20 + 60 = 80.
    // For 0.04 and -0.04 the products are 0.8 and -0.8, and both become 0; rounding down would
    // give -1 for the second.
    draw_rect(drawing, c.x, c.y, c.w, c.h);
    EXPECT_EQ(stroked(drawing), c.expected) << c.x << " " << c.w;
  }
}

TEST(GraphicsShapes, ACircleStartsAndEndsOnTheSameTwipsAt45Degrees) {
  Drawing drawing;
  drawing.set_line_style(hairline());
  // drawCircle(100, 100, 50).
  draw_round_rect_internal(drawing, 50, 50, 100, 100, all(50, 50));
  const auto commands = stroked(drawing);
  // This is an ASSERT because front() and back() below need a non-empty list. The start point is
  // the centre at 2000 twips plus 1000 x cos 45°, about 707.1, truncated to 2707 on both axes.
  ASSERT_EQ(commands.size(), 13u);
  EXPECT_EQ(commands.front(), move(2707, 2707));
  EXPECT_EQ(end_point(commands.back()), pt(2707, 2707));
}

TEST(GraphicsShapes, RoundRectRadiiAreCutToHalfTheSides) {
  // A radius of 40 on a 60 x 20 rectangle is cut to 30 across and 10 down:
  // the same path as radii given at those values.
  Drawing cut;
  cut.set_line_style(hairline());
  draw_round_rect_internal(cut, 0, 0, 60, 20, all(40, 40));
  Drawing exact;
  exact.set_line_style(hairline());
  draw_round_rect_internal(exact, 0, 0, 60, 20, all(30, 10));
  EXPECT_EQ(stroked(cut), stroked(exact));
  // A NaN radius puts its points at 0 twips rather than failing.
  Drawing nan_radius;
  // The NaN applies to the horizontal radii alone, so x becomes 0 while y is still worked out: the
  // bottom at 600 twips less a radius of 100 is 500, plus 70.7 for 45° gives 570.
  nan_radius.set_line_style(hairline());
  draw_round_rect_internal(nan_radius, 10, 10, 60, 20, all(std::nan(""), 5));
  EXPECT_EQ(stroked(nan_radius).size(), 13u);
  EXPECT_EQ(stroked(nan_radius).front(), move(0, 570));
}

// Each code takes its own number of values from the data: two for a move or line, four for a curve
// or a wide move or line, six for a cubic. Skipped codes take none, so the line after them still
// reads the first pair.
TEST(GraphicsShapes, CommandListsFollowTheirCodes) {
  struct Case {
    const char* what;
    std::vector<double> commands;
    std::vector<double> data;
    std::vector<DrawCommand> expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // A leading move(0, 0) that no code asked for is the stroke's own opening move at the pen. For
  // the wrapped codes, 4294967298 is 2^32 + 2 and -4294967294 is -2^32 + 2, so both act as code 2,
  // a line.
  const Case cases[] = {
      {"data ends at the third command", {1, 2, 2}, {0, 0, 10, 10}, {move(0, 0), line(200, 200)}},
      {"wide moves skip two values", {4}, {9, 9, 5, 5}, {move(100, 100)}},
      {"an unknown code ends the path", {7, 2}, {1, 1}, {move(0, 0)}},
      {"no-op, NaN and infinite codes are skipped", {0, std::nan(""), inf, 2}, {1, 1}, {move(0, 0), line(20, 20)}},
      {"codes are taken modulo 2^32", {4294967298.0}, {1, 1}, {move(0, 0), line(20, 20)}},
      {"negative codes too", {-4294967294.0}, {1, 1}, {move(0, 0), line(20, 20)}},
      {"curves read control then anchor",
       {3, 6},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {move(0, 0), render::QuadraticCurveTo{pt(20, 40), pt(60, 80)},
        render::CubicCurveTo{pt(100, 120), pt(140, 160), pt(180, 200)}}},
      {"a wide line past the data draws nothing", {5}, {1, 1}, {move(0, 0)}},
  };
  for (const Case& c : cases) {
    Drawing drawing;
    drawing.set_line_style(hairline());
    // The result is Drawn even when the path stops early, because running out of data or meeting
    // an unknown code isn't reported as a failure.
    EXPECT_EQ(process_commands(drawing, c.commands, c.data, FillRule::EvenOdd), PathResult::Drawn) << c.what;
    EXPECT_EQ(stroked(drawing), c.expected) << c.what;
  }
}

TEST(GraphicsShapes, OddDataIsRefusedUnlessThereAreNoCommands) {
  Drawing drawing;
  // An open fill is set up so that a call which restarted or committed it would show in the
  // command count or the path list.
  drawing.start_fill(swf::ColorFill{});
  const std::size_t before = drawing.command_count();
  const std::vector<double> odd{1, 2, 3};
  EXPECT_EQ(process_commands(drawing, std::vector<double>{1}, odd, FillRule::NonZero), PathResult::OddData);
  EXPECT_EQ(process_commands(drawing, {}, odd, FillRule::NonZero), PathResult::Drawn);
  EXPECT_EQ(drawing.command_count(), before);
  EXPECT_TRUE(drawing.paths().empty());
}

// A path drawn with its own winding rule is committed as a separate fill. Afterwards a fill is
// open again under the rule in force before, so what is drawn next doesn't inherit NonZero.
TEST(GraphicsShapes, APathsWindingIsItsOwnAndTheDefaultComesBack) {
  Drawing drawing;
  drawing.start_fill(swf::ColorFill{});
  const std::vector<double> commands{1, 2, 2};
  const std::vector<double> data{0, 0, 10, 0, 10, 10};
  process_commands(drawing, commands, data, FillRule::NonZero);
  ASSERT_TRUE(drawing.current_fill());
  EXPECT_EQ(drawing.current_fill()->rule, FillRule::EvenOdd);
  ASSERT_FALSE(drawing.paths().empty());
  const auto* filled = std::get_if<DrawingFill>(&drawing.paths().back());
  ASSERT_TRUE(filled);
  EXPECT_EQ(filled->rule, FillRule::NonZero);
}

TEST(GraphicsShapes, IndexedTrianglesStopAtTheFirstTripleOutOfRange) {
  const std::vector<swf::Point> points{pt(0, 0), pt(10, 0), pt(0, 10)};
  // The second triple names point 9 of three points, so the list ends after one triangle.
  EXPECT_EQ(triangles_from_indices(points, std::vector<std::uint32_t>{0, 1, 2, 0, 1, 9}).size(), 1u);
  // A mesh is cut at what a drawing can hold.
  const std::vector<std::uint32_t> many((kMaxTriangles + 5) * 3, 0);
  EXPECT_EQ(triangles_from_indices(points, many).size(), kMaxTriangles);
  // -1 as an unsigned index is past every point.
  EXPECT_TRUE(triangles_from_indices(points, std::vector<std::uint32_t>{0xFFFFFFFF, 1, 2, 0, 1, 2}).empty());
}

// Culling by a sign removes triangles whose winding has that sign, so Positive drops a winding of
// 100 and Negative keeps it. A flat triangle has winding 0 and survives only when culling is off.
TEST(GraphicsShapes, CullingKeepsTrianglesByTheSignOfTheirWinding) {
  struct Case {
    Triangle triangle;
    TriangleCulling culling;
    bool kept;
  };
  const Triangle turning{pt(0, 0), pt(10, 0), pt(0, 10)};  // winding 100 > 0
  const Triangle flat{pt(0, 0), pt(10, 0), pt(20, 0)};
  constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  // Spanning the whole twips range: the winding needs more than 64 bits.
  const Triangle huge{pt(MIN, MIN), pt(MAX, MIN), pt(MIN, MAX)};
  // Each side of the huge triangle is 2^32 - 1 long, so its winding is just under 2^64, above the
  // signed 64-bit maximum. Wrapped, it would turn negative and swap the last two results.
  const Case cases[] = {
      {turning, TriangleCulling::Positive, false}, {turning, TriangleCulling::Negative, true},
      {turning, TriangleCulling::None, true},      {flat, TriangleCulling::Positive, false},
      {flat, TriangleCulling::Negative, false},    {flat, TriangleCulling::None, true},
      {huge, TriangleCulling::Negative, true},     {huge, TriangleCulling::Positive, false},
  };
  for (const Case& c : cases) EXPECT_EQ(keeps_triangle(c.triangle, c.culling), c.kept);
}

// The shapes share one drawing, so their order is part of the stored recording, and adding or
// moving one changes it.
TEST(GraphicsShapes, EveryPrimitiveAsTheBackendReceivesIt) {
  Drawing drawing;
  drawing.set_line_style(make_line_style({.thickness = 2, .fill = swf::ColorFill{color_with_alpha(0x0000FF, 1)}}));
  drawing.start_fill(swf::ColorFill{color_with_alpha(0xFF0000, 0.5)});
  draw_rect(drawing, 0, 0, 40, 30);
  draw_round_rect_internal(drawing, 50, 0, 40, 30, all(10, 5));
  // Four different radii make a mix-up of corners visible in the recording, which equal radii
  // would hide.
  draw_round_rect_internal(drawing, 100, 0, 40, 30, {{0, 0}, {5, 5}, {10, 10}, {15, 15}});
  draw_round_rect_internal(drawing, 150, 0, 30, 30, all(15, 15));
  draw_round_rect_internal(drawing, 200, 0, 40, 20, all(20, 10));
  const std::vector<double> star_commands{1, 2, 2, 2, 2, 2};
  // The star is one line that crosses itself and goes round its centre twice. NonZero fills that
  // centre, while EvenOdd would leave a hole.
  const std::vector<double> star{20, 40, 30, 70, 0, 50, 40, 50, 10, 70, 20, 40};
  process_commands(drawing, star_commands, star, FillRule::NonZero);
  const std::vector<Triangle> mesh{Triangle{pt(1000, 1000), pt(1200, 1000), pt(1000, 1200)}};
  draw_triangles(drawing, mesh, TriangleCulling::None);
  // Ending the fill commits what is still open, so the recording holds finished paths.
  drawing.start_fill(std::nullopt);
  test::expect_golden("every_primitive", test::recorded_paths(drawing));
}

}  // namespace
}  // namespace kestrune::graphics
