// Fills cut into cells before the fill tessellator fill what the whole fill
// does, under both fill rules; past the shape's budget a fill is drawn in
// part, with one log line for the shape. Strokes, filled as the union of
// their pieces, are cut and budgeted the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/log.hpp"
#include "render/log_targets.hpp"
#include "render/tessellator.hpp"

namespace render::tessellator {
namespace {

swf::Point at_twips(int x, int y) { return swf::Point{swf::Twips(x), swf::Twips(y)}; }

void add_ring(std::vector<DrawCommand>& commands, std::initializer_list<swf::Point> points) {
  bool first = true;
  for (swf::Point p : points) {
    if (first) {
      commands.emplace_back(MoveTo{p});
    } else {
      commands.emplace_back(LineTo{p});
    }
    first = false;
  }
}

// `teeth` teeth 1 x 20 pixels, 1 pixel apart, joined along y = 0: 20 square
// pixels a tooth, 4 edges a tooth.
std::vector<DrawCommand> comb_of(int teeth) {
  std::vector<DrawCommand> commands;
  commands.emplace_back(MoveTo{at_twips(0, 0)});
  for (int t = 0; t < teeth; ++t) {
    const int x = t * 40;
    if (t > 0) commands.emplace_back(LineTo{at_twips(x, 0)});
    commands.emplace_back(LineTo{at_twips(x, 400)});
    commands.emplace_back(LineTo{at_twips(x + 20, 400)});
    commands.emplace_back(LineTo{at_twips(x + 20, 0)});
  }
  return commands;
}

double filled_area(const Mesh& mesh) {
  double area = 0;
  for (const Draw& draw : mesh.draws) {
    for (std::size_t i = 0; i + 2 < draw.indices.size(); i += 3) {
      const Vertex& a = draw.vertices[draw.indices[i]];
      const Vertex& b = draw.vertices[draw.indices[i + 1]];
      const Vertex& c = draw.vertices[draw.indices[i + 2]];
      area += std::abs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y)) / 2;
    }
  }
  return area;
}

Mesh tessellate_with(const FillLimits& limits, std::vector<DrawCommand> commands, FillRule rule) {
  static const swf::FillStyle red = swf::ColorFill{swf::Color{255, 0, 0, 255}};
  ShapePaths shape;
  shape.paths.emplace_back(FillPath{&red, std::move(commands), rule});
  ShapeTessellator tessellator(limits);
  EmptyBitmapSource bitmaps;
  return tessellator.tessellate_shape_with_scale(shape, bitmaps, 1.0f);
}

// Cut into cells by `cut` and drawn whole, a path fills `area` both ways, the
// cut one with other triangles than the whole one's, and nothing is logged.
void expect_cut_fills_as_whole(const char* name, double area, const FillLimits& cut,
                               const std::function<Mesh(const FillLimits&)>& tessellate) {
  FillLimits whole;
  whole.cell_edges = 1u << 30;
  base::log::Capture capture("warn");
  const Mesh whole_mesh = tessellate(whole);
  const Mesh cut_mesh = tessellate(cut);
  EXPECT_NEAR(filled_area(whole_mesh), area, 1e-3) << name;
  EXPECT_NEAR(filled_area(cut_mesh), area, 1e-3) << name;
  ASSERT_EQ(cut_mesh.draws.size(), 1u) << name;
  EXPECT_NE(cut_mesh.draws[0].vertices, whole_mesh.draws[0].vertices) << name;
  EXPECT_TRUE(capture.records().empty()) << name;
}

TEST(FillCells, CutFillsCoverWhatTheWholeFillCovers) {
  struct Case {
    const char* name;
    std::vector<DrawCommand> commands;
    FillRule rule;
    double area;  // square pixels
  };
  std::vector<Case> cases;
  cases.push_back({"comb", comb_of(40), FillRule::NonZero, 40 * 20.0});
  {
    // Two squares of 20 x 20 overlapping by 10 x 10, wound the same way, and a
    // hole wound the other way inside the first.
    std::vector<DrawCommand> c;
    add_ring(c, {at_twips(0, 0), at_twips(400, 0), at_twips(400, 400), at_twips(0, 400), at_twips(0, 0)});
    add_ring(c, {at_twips(200, 200), at_twips(600, 200), at_twips(600, 600), at_twips(200, 600), at_twips(200, 200)});
    add_ring(c, {at_twips(20, 20), at_twips(20, 120), at_twips(120, 120), at_twips(120, 20), at_twips(20, 20)});
    cases.push_back({"overlap, non-zero", c, FillRule::NonZero, 700.0 - 25.0});
    cases.push_back({"overlap, even-odd", c, FillRule::EvenOdd, 600.0 - 25.0});
  }
  {
    // A slanted, self-crossing bow tie: two triangles of 200 square pixels.
    std::vector<DrawCommand> c;
    add_ring(c, {at_twips(0, 0), at_twips(200, 100), at_twips(600, 300), at_twips(800, 400), at_twips(800, 200),
                 at_twips(800, 0), at_twips(600, 100), at_twips(200, 300), at_twips(0, 400), at_twips(0, 200),
                 at_twips(0, 0)});
    cases.push_back({"bow tie", c, FillRule::EvenOdd, 400.0});
  }
  FillLimits cut;
  cut.cell_edges = 8;
  for (const Case& c : cases) {
    expect_cut_fills_as_whole(c.name, c.area, cut,
                              [&](const FillLimits& limits) { return tessellate_with(limits, c.commands, c.rule); });
  }
}

TEST(FillCells, AHugeFillIsDrawnWhole) {
  // 100,000 edges, which the fill tessellator alone takes half a minute over.
  base::log::Capture capture("warn");
  const Mesh mesh = tessellate_with(FillLimits{}, comb_of(25000), FillRule::NonZero);
  EXPECT_NEAR(filled_area(mesh), 25000 * 20.0, 1e-2);
  EXPECT_TRUE(capture.records().empty());
}

// A triangle of 25 square pixels below the comb.
std::vector<DrawCommand> small_triangle() {
  std::vector<DrawCommand> small;
  add_ring(small, {at_twips(0, -200), at_twips(200, -200), at_twips(200, -100), at_twips(0, -200)});
  return small;
}

// A comb of 100 teeth, then the triangle: two paths of one fill.
ShapePaths comb_and_triangle(const swf::FillStyle& fill, const std::vector<DrawCommand>& triangle) {
  ShapePaths shape;
  shape.paths.emplace_back(FillPath{&fill, comb_of(100), FillRule::NonZero});
  shape.paths.emplace_back(FillPath{&fill, triangle, FillRule::NonZero});
  return shape;
}

TEST(FillCells, PastTheBudgetAFillIsDrawnInPartWithOneLogLine) {
  FillLimits limits;
  limits.cell_edges = 16;
  limits.shape_edges = 200;
  base::log::Capture capture("warn");
  static const swf::FillStyle red = swf::ColorFill{swf::Color{255, 0, 0, 255}};
  const std::vector<DrawCommand> small = small_triangle();
  const ShapePaths shape = comb_and_triangle(red, small);
  ShapeTessellator tessellator(limits);
  EmptyBitmapSource bitmaps;
  const Mesh mesh = tessellator.tessellate_shape_with_scale(shape, bitmaps, 1.0f);
  const double area = filled_area(mesh);
  EXPECT_GT(area, 20.0);        // some teeth
  EXPECT_LT(area, 100 * 20.0);  // not all
  EXPECT_EQ(capture.records().size(), 1u);
  EXPECT_TRUE(capture.contains(LOG_TARGET_TESSELLATOR, base::log::Level::Warn, "Tessellation budget of 200 edges"));

  // The next shape has a budget of its own.
  capture.clear();
  ShapePaths small_shape;
  small_shape.paths.emplace_back(FillPath{&red, small, FillRule::NonZero});
  const Mesh small_mesh = tessellator.tessellate_shape_with_scale(small_shape, bitmaps, 1.0f);
  EXPECT_NEAR(filled_area(small_mesh), 25.0, 1e-3);
  EXPECT_TRUE(capture.records().empty());
}

// The host's check is asked between the cells of a cut fill and before each
// path: once it says stop, the shape is kept as far as it was drawn, with one
// log line, and the next shape asks afresh. A check that never stops changes
// nothing.
TEST(FillCells, TheHostsCheckStopsAShapeBetweenItsCells) {
  FillLimits limits;
  limits.cell_edges = 16;
  static const swf::FillStyle red = swf::ColorFill{swf::Color{255, 0, 0, 255}};
  const std::vector<DrawCommand> small = small_triangle();
  const ShapePaths shape = comb_and_triangle(red, small);
  EmptyBitmapSource bitmaps;
  ShapeTessellator tessellator(limits);
  const double whole = filled_area(tessellator.tessellate_shape_with_scale(shape, bitmaps, 1.0f));

  int asked = 0;
  tessellator.set_interrupt([&] { return ++asked > 5; });
  base::log::Capture capture("warn");
  const double stopped = filled_area(tessellator.tessellate_shape_with_scale(shape, bitmaps, 1.0f));
  EXPECT_GT(stopped, 0.0);
  EXPECT_LT(stopped, 100 * 20.0) << "not every tooth";
  EXPECT_EQ(asked, 6) << "asked no more once it said stop";
  EXPECT_EQ(capture.records().size(), 1u);
  EXPECT_TRUE(capture.contains(LOG_TARGET_TESSELLATOR, base::log::Level::Warn,
                               "Tessellation stopped by the host: the shape is drawn in part"));

  capture.clear();
  asked = 0;
  tessellator.set_interrupt([&] { return ++asked > 1000; });
  EXPECT_DOUBLE_EQ(filled_area(tessellator.tessellate_shape_with_scale(shape, bitmaps, 1.0f)), whole);
  EXPECT_GT(asked, 2) << "asked between cells, not only between paths";
  EXPECT_TRUE(capture.records().empty());
}

// A host that must stop (its run is ending) goes on saying so: every shape
// after the first is left out at once, and the log has the one line, not one
// per shape of a frame of thousands.
TEST(FillCells, AHostThatGoesOnSayingStopGetsOneLogLineForAllItsShapes) {
  static const swf::FillStyle red = swf::ColorFill{swf::Color{255, 0, 0, 255}};
  const std::vector<DrawCommand> small = small_triangle();
  ShapePaths shape;
  shape.paths.emplace_back(FillPath{&red, small, FillRule::NonZero});
  EmptyBitmapSource bitmaps;
  ShapeTessellator tessellator;
  tessellator.set_interrupt([] { return true; });
  base::log::Capture capture("warn");
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(filled_area(tessellator.tessellate_shape_with_scale(shape, bitmaps, 1.0f)), 0.0) << "shape " << i;
  }
  EXPECT_EQ(capture.records().size(), 1u);
  // A check set afresh (the next frame's) reports its first stop again.
  tessellator.set_interrupt([] { return true; });
  EXPECT_EQ(filled_area(tessellator.tessellate_shape_with_scale(shape, bitmaps, 1.0f)), 0.0);
  EXPECT_EQ(capture.records().size(), 2u);
}

// A line 2 pixels wide with butt caps.
swf::LineStyle thin_line(std::uint16_t join = swf::LineStyleFlag::MITER) {
  swf::LineStyle style;
  style.width = swf::Twips(40);
  style.fill_style = swf::ColorFill{swf::Color{0, 0, 0, 128}};
  style.flags = join | 1 << 6 | 1 << 8;
  style.miter_limit = swf::Fixed8::from_raw(4 << 8);
  return style;
}

Mesh stroke_with(const FillLimits& limits, const swf::LineStyle& style, std::vector<DrawCommand> commands,
                 bool closed) {
  ShapePaths shape;
  shape.paths.emplace_back(StrokePath{&style, closed, std::move(commands)});
  ShapeTessellator tessellator(limits);
  EmptyBitmapSource bitmaps;
  return tessellator.tessellate_shape_with_scale(shape, bitmaps, 1.0f);
}

// `pieces` straight pieces of 1 pixel along y = 0.
std::vector<DrawCommand> straight_line(int pieces) {
  std::vector<DrawCommand> commands;
  commands.emplace_back(MoveTo{at_twips(0, 0)});
  for (int i = 1; i <= pieces; ++i) commands.emplace_back(LineTo{at_twips(i * 20, 0)});
  return commands;
}

TEST(FillCells, CutStrokesStillCoverEachPointOnce) {
  struct Case {
    const char* name;
    std::vector<DrawCommand> commands;
    bool closed;
    std::uint16_t join;
    double area;  // square pixels
  };
  std::vector<Case> cases;
  {
    // A square loop, mitred 10 pixels on a side: a 12 x 12 square less 8 x 8.
    std::vector<DrawCommand> c;
    add_ring(c, {at_twips(0, 0), at_twips(200, 0), at_twips(200, 200), at_twips(0, 200), at_twips(0, 0)});
    cases.push_back({"loop", c, true, swf::LineStyleFlag::MITER, 80.0});
  }
  {
    // Doubling back over itself in pieces of 5 pixels, the line covers its
    // 10 x 2 pixels once (a bevel of a full turn has no area).
    std::vector<DrawCommand> c;
    add_ring(c, {at_twips(0, 0), at_twips(100, 0), at_twips(200, 0), at_twips(100, 0), at_twips(0, 0)});
    cases.push_back({"back and forth", c, false, swf::LineStyleFlag::BEVEL, 20.0});
  }
  cases.push_back({"300 pieces", straight_line(300), false, swf::LineStyleFlag::MITER, 600.0});
  FillLimits cut;
  // No cut parts pieces where they overlap: a cell holds at least the 12
  // edges of two pieces and the join between them at a corner.
  cut.cell_edges = 12;
  for (const Case& c : cases) {
    const swf::LineStyle style = thin_line(c.join);
    expect_cut_fills_as_whole(c.name, c.area, cut, [&](const FillLimits& limits) {
      return stroke_with(limits, style, c.commands, c.closed);
    });
  }
}

TEST(FillCells, PastTheBudgetAStrokeIsDrawnInPartWithOneLogLine) {
  FillLimits limits;
  limits.cell_edges = 16;
  limits.shape_edges = 600;
  base::log::Capture capture("warn");
  // 300 pieces of 4 edges each, twice the budget.
  const Mesh mesh = stroke_with(limits, thin_line(), straight_line(300), false);
  const double area = filled_area(mesh);
  EXPECT_GT(area, 2.0);
  EXPECT_LT(area, 600.0);
  EXPECT_EQ(capture.records().size(), 1u);
  EXPECT_TRUE(capture.contains(LOG_TARGET_TESSELLATOR, base::log::Level::Warn, "Tessellation budget of 600 edges"));
}

}  // namespace
}  // namespace render::tessellator
