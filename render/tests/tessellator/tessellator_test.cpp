#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "base/log.hpp"
#include "render/log_targets.hpp"
#include "render/tessellator.hpp"

namespace render::tessellator {
namespace {

using swf::Twips;

swf::Point pt(int x, int y) { return swf::Point{Twips(x), Twips(y)}; }

// A closed polygon through the points (twips).
std::vector<DrawCommand> polygon(std::initializer_list<swf::Point> points) {
  std::vector<DrawCommand> commands;
  bool first = true;
  for (swf::Point p : points) {
    if (first) {
      commands.emplace_back(MoveTo{p});
      first = false;
    } else {
      commands.emplace_back(LineTo{p});
    }
  }
  return commands;
}

std::vector<DrawCommand> square(int x, int y, int size) {
  return polygon({pt(x, y), pt(x + size, y), pt(x + size, y + size), pt(x, y + size), pt(x, y)});
}

swf::FillStyle solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return swf::ColorFill{swf::Color{r, g, b, 255}};
}

swf::FillStyle linear_gradient() {
  swf::LinearGradientFill fill;
  fill.gradient.records = {{0, swf::Color{255, 0, 0, 255}}, {255, swf::Color{0, 0, 255, 255}}};
  return fill;
}

swf::LineStyle line(int width, std::uint16_t flags = 0, std::int16_t miter = 0) {
  swf::LineStyle style;
  style.width = Twips(width);
  style.fill_style = solid(0, 0, 0);
  style.flags = flags;
  style.miter_limit = swf::Fixed8::from_raw(miter);
  return style;
}

class Bitmaps final : public BitmapSource {
public:
  std::map<std::uint16_t, BitmapSize> sizes;
  std::optional<BitmapSize> bitmap_size(std::uint16_t id) const override {
    const auto it = sizes.find(id);
    return it == sizes.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<BitmapHandle> bitmap_handle(std::uint16_t, RenderBackend&) override { return std::nullopt; }
};

Mesh tessellate(const ShapePaths& shape, float scale = 1.0f, const BitmapSource* source = nullptr) {
  static ShapeTessellator tessellator;
  EmptyBitmapSource empty;
  return tessellator.tessellate_shape_with_scale(shape, source ? *source : empty, scale);
}

double triangle_area(const Draw& draw, std::size_t first_index, std::size_t count) {
  double area = 0;
  for (std::size_t i = first_index; i + 2 < first_index + count; i += 3) {
    const Vertex& a = draw.vertices[draw.indices[i]];
    const Vertex& b = draw.vertices[draw.indices[i + 1]];
    const Vertex& c = draw.vertices[draw.indices[i + 2]];
    area += std::abs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y)) / 2;
  }
  return area;
}

struct Extent {
  float x_min = INFINITY, x_max = -INFINITY, y_min = INFINITY, y_max = -INFINITY;
};

Extent extent(const Mesh& mesh) {
  Extent e;
  for (const Draw& draw : mesh.draws) {
    for (std::uint32_t i : draw.indices) {
      const Vertex& v = draw.vertices[i];
      e.x_min = std::min(e.x_min, v.x), e.x_max = std::max(e.x_max, v.x);
      e.y_min = std::min(e.y_min, v.y), e.y_max = std::max(e.y_max, v.y);
    }
  }
  return e;
}

TEST(ShapeTessellator, SolidFillsAndTheirStrokeShareOneDraw) {
  const swf::FillStyle red = solid(255, 0, 0), blue = solid(0, 0, 255);
  const swf::LineStyle black = line(20);
  ShapePaths shape;
  shape.paths.emplace_back(FillPath{&red, square(0, 0, 200), FillRule::EvenOdd});
  shape.paths.emplace_back(FillPath{&blue, square(400, 0, 200), FillRule::EvenOdd});
  shape.paths.emplace_back(StrokePath{&black, true, square(0, 0, 200)});
  const Mesh mesh = tessellate(shape);
  ASSERT_EQ(mesh.draws.size(), 1u);
  const Draw& draw = mesh.draws[0];
  EXPECT_TRUE(std::holds_alternative<ColorDraw>(draw.draw_type));
  // The fills come first and cover exactly their two squares (10 x 10 pixels each).
  EXPECT_LT(draw.mask_index_count, draw.indices.size());
  EXPECT_NEAR(triangle_area(draw, 0, draw.mask_index_count), 200.0, 1e-3);
  EXPECT_EQ(draw.vertices[draw.indices[0]].color, 0xFF0000FFu);
}

TEST(ShapeTessellator, FillAfterStrokeStartsANewDraw) {
  const swf::FillStyle red = solid(255, 0, 0);
  const swf::LineStyle black = line(20);
  ShapePaths shape;
  shape.paths.emplace_back(FillPath{&red, square(0, 0, 200), FillRule::EvenOdd});
  shape.paths.emplace_back(StrokePath{&black, true, square(0, 0, 200)});
  shape.paths.emplace_back(FillPath{&red, square(400, 0, 200), FillRule::EvenOdd});
  const Mesh mesh = tessellate(shape);
  ASSERT_EQ(mesh.draws.size(), 2u);
  EXPECT_EQ(mesh.draws[1].mask_index_count, mesh.draws[1].indices.size());
}

TEST(ShapeTessellator, EqualGradientsAreStoredOnce) {
  const swf::FillStyle g1 = linear_gradient(), g2 = linear_gradient(), red = solid(255, 0, 0);
  ShapePaths shape;
  shape.paths.emplace_back(FillPath{&g1, square(0, 0, 200), FillRule::EvenOdd});
  shape.paths.emplace_back(FillPath{&g2, square(400, 0, 200), FillRule::EvenOdd});
  const Mesh mesh = tessellate(shape);
  ASSERT_EQ(mesh.draws.size(), 2u);
  ASSERT_EQ(mesh.gradients.size(), 1u);
  for (const Draw& draw : mesh.draws) {
    ASSERT_TRUE(std::holds_alternative<GradientDraw>(draw.draw_type));
    EXPECT_EQ(std::get<GradientDraw>(draw.draw_type).gradient, 0u);
    EXPECT_EQ(draw.vertices[0].color, 0xFFFFFFFFu);
  }
  shape.paths.insert(shape.paths.begin() + 1, FillPath{&red, square(800, 0, 200), FillRule::EvenOdd});
  EXPECT_EQ(tessellate(shape).draws.size(), 3u);
}

TEST(ShapeTessellator, GradientMatrixMapsTheGradientSquare) {
  const swf::FillStyle g = linear_gradient();
  ShapePaths shape;
  shape.paths.emplace_back(FillPath{&g, square(0, 0, 200), FillRule::EvenOdd});
  const Mesh mesh = tessellate(shape);
  const auto& m = std::get<GradientDraw>(mesh.draws.at(0).draw_type).matrix;
  // Identity gradient matrix: pixel 0 is the square's middle, 819.2 pixels (16384 twips) its edge.
  EXPECT_FLOAT_EQ(m[6], 0.5f);
  EXPECT_FLOAT_EQ(m[0] * 819.2f + m[6], 1.0f);
  EXPECT_FLOAT_EQ(m[4] * -819.2f + m[7], 0.0f);
}

TEST(ShapeTessellator, UnknownBitmapDrawsNothingAndKeepsTheSolidDraw) {
  swf::BitmapFill known_fill;
  known_fill.id = 7;
  known_fill.matrix.a = swf::Fixed16::from_raw(20 << 16);
  known_fill.matrix.d = swf::Fixed16::from_raw(20 << 16);
  swf::BitmapFill unknown_fill = known_fill;
  unknown_fill.id = 8;
  swf::BitmapFill empty_fill = known_fill;
  empty_fill.id = 9;
  const swf::FillStyle red = solid(255, 0, 0), known = known_fill, unknown = unknown_fill, empty = empty_fill;
  Bitmaps bitmaps;
  bitmaps.sizes[7] = {4, 2};
  bitmaps.sizes[9] = {0, 5};  // no size to map into
  ShapePaths shape;
  shape.paths.emplace_back(FillPath{&red, square(0, 0, 200), FillRule::EvenOdd});
  shape.paths.emplace_back(FillPath{&unknown, square(0, 0, 200), FillRule::EvenOdd});
  shape.paths.emplace_back(FillPath{&empty, square(0, 0, 200), FillRule::EvenOdd});
  shape.paths.emplace_back(FillPath{&red, square(400, 0, 200), FillRule::EvenOdd});
  EXPECT_EQ(tessellate(shape, 1.0f, &bitmaps).draws.size(), 1u);

  shape.paths.emplace_back(FillPath{&known, square(0, 0, 200), FillRule::EvenOdd});
  const Mesh mesh = tessellate(shape, 1.0f, &bitmaps);
  ASSERT_EQ(mesh.draws.size(), 2u);
  const auto& bitmap = std::get<BitmapDraw>(mesh.draws[1].draw_type);
  EXPECT_EQ(bitmap.id, 7);
  // Twenty twips per bitmap pixel: pixel 4 of the shape is the bitmap's right edge.
  EXPECT_FLOAT_EQ(bitmap.matrix[0] * 4.0f, 1.0f);
  EXPECT_FLOAT_EQ(bitmap.matrix[4] * 2.0f, 1.0f);
}

TEST(ShapeTessellator, SingularFillMatrixDropsTheDraw) {
  swf::LinearGradientFill flat = std::get<swf::LinearGradientFill>(linear_gradient());
  flat.gradient.matrix.a = swf::Fixed16::from_raw(0);
  const swf::FillStyle style = flat;
  ShapePaths shape;
  shape.paths.emplace_back(FillPath{&style, square(0, 0, 200), FillRule::EvenOdd});
  EXPECT_TRUE(tessellate(shape).draws.empty());
}

TEST(ShapeTessellator, HairlineFollowsTheScale) {
  const swf::LineStyle hairline = line(0, 1 << 6 | 1 << 8);  // butt caps
  ShapePaths shape;
  shape.paths.emplace_back(StrokePath{&hairline, false, polygon({pt(0, 0), pt(200, 0)})});
  const Extent at_one = extent(tessellate(shape, 1.0f));
  EXPECT_FLOAT_EQ(at_one.y_max - at_one.y_min, 1.0f);
  EXPECT_FLOAT_EQ(at_one.x_max - at_one.x_min, 10.0f);
  const Extent at_four = extent(tessellate(shape, 4.0f));
  EXPECT_FLOAT_EQ(at_four.y_max - at_four.y_min, 0.25f);
}

TEST(ShapeTessellator, MiterJoins) {
  // A right angle at (10, 0) pixels, 2 pixels wide: a full miter reaches (11, -1).
  auto corner_reach = [](std::uint16_t join, std::int16_t limit) {
    const swf::LineStyle style = line(40, join | 1 << 6 | 1 << 8, limit);
    ShapePaths shape;
    shape.paths.emplace_back(StrokePath{&style, false, polygon({pt(0, 0), pt(200, 0), pt(200, 200)})});
    const Extent e = extent(tessellate(shape));
    return std::pair{e.x_max, e.y_min};
  };
  const auto [miter_x, miter_y] = corner_reach(swf::LineStyleFlag::MITER, 4 << 8);
  EXPECT_NEAR(miter_x, 11.0f, 1e-4);
  EXPECT_NEAR(miter_y, -1.0f, 1e-4);
  // Below 1.0 the join is a bevel: the corner is cut off.
  const auto [bevel_x, bevel_y] = corner_reach(swf::LineStyleFlag::MITER, 128);
  EXPECT_NEAR(bevel_x, 11.0f, 1e-4);
  EXPECT_NEAR(bevel_y, -1.0f, 1e-4);
  const swf::LineStyle bevel_style = line(40, swf::LineStyleFlag::MITER | 1 << 6 | 1 << 8, 128);
  ShapePaths shape;
  shape.paths.emplace_back(StrokePath{&bevel_style, false, polygon({pt(0, 0), pt(200, 0), pt(200, 200)})});
  const Mesh bevel = tessellate(shape);
  // A bevel has no vertex at the miter tip (11, -1).
  for (const Vertex& v : bevel.draws.at(0).vertices)
    EXPECT_FALSE(std::abs(v.x - 11) < 1e-4 && std::abs(v.y + 1) < 1e-4);
  // A 45 degree corner needs a miter of 2.6 half widths: a limit of 2.0 clips it
  // at 2 half widths from the corner, measured along the join's bisector.
  const swf::LineStyle clipped = line(40, swf::LineStyleFlag::MITER | 1 << 6 | 1 << 8, 2 << 8);
  ShapePaths sharp;
  sharp.paths.emplace_back(StrokePath{&clipped, false, polygon({pt(0, 0), pt(200, 0), pt(0, 200)})});
  const Mesh mesh = tessellate(sharp);
  const double bx = std::cos(M_PI / 8), by = -std::sin(M_PI / 8);
  double reach = 0;
  for (const Vertex& v : mesh.draws.at(0).vertices) reach = std::max(reach, (v.x - 10.0) * bx + v.y * by);
  EXPECT_NEAR(reach, 2.0, 1e-4);
}

// Triangles that overlap show twice through a half-transparent line, so the
// triangles' areas must add up to the area the line covers.
TEST(ShapeTessellator, StrokeTrianglesCoverEachPointOnce) {
  struct Case {
    const char* name;
    std::vector<DrawCommand> commands;
    bool closed;
    std::uint16_t join;
    double area;  // square pixels
  };
  const Case cases[] = {
      // 10 + 10 pixels at a right angle, 2 wide, mitred: two 20-pixel quads
      // meeting in a 1-pixel square, and the 1-pixel miter outside.
      {"corner", polygon({pt(0, 0), pt(200, 0), pt(200, 200)}), false, swf::LineStyleFlag::MITER, 40.0},
      // A square loop 10 pixels on a side: a 12 x 12 square less 8 x 8.
      {"loop", square(0, 0, 200), true, swf::LineStyleFlag::MITER, 80.0},
      // A line that doubles back over itself covers its 10 x 2 pixels once
      // (a bevel of a full turn has no area).
      {"back and forth", polygon({pt(0, 0), pt(200, 0), pt(0, 0)}), false, swf::LineStyleFlag::BEVEL, 20.0},
  };
  for (const Case& c : cases) {
    const swf::LineStyle style = line(40, c.join | 1 << 6 | 1 << 8, 4 << 8);  // butt caps
    ShapePaths shape;
    shape.paths.emplace_back(StrokePath{&style, c.closed, c.commands});
    const Mesh mesh = tessellate(shape);
    ASSERT_EQ(mesh.draws.size(), 1u) << c.name;
    EXPECT_NEAR(triangle_area(mesh.draws[0], 0, mesh.draws[0].indices.size()), c.area, 1e-3) << c.name;
  }
}

TEST(ShapeTessellator, FillAreaEqualsPolygonArea) {
  const swf::FillStyle red = solid(255, 0, 0);
  ShapePaths shape;
  // An L of 30 x 30 pixels minus a 20 x 20 corner: 500 square pixels.
  shape.paths.emplace_back(
      FillPath{&red, polygon({pt(0, 0), pt(600, 0), pt(600, 200), pt(200, 200), pt(200, 600), pt(0, 600), pt(0, 0)}),
               FillRule::NonZero});
  const Mesh mesh = tessellate(shape);
  ASSERT_EQ(mesh.draws.size(), 1u);
  EXPECT_NEAR(triangle_area(mesh.draws[0], 0, mesh.draws[0].indices.size()), 500.0, 1e-3);
}

TEST(ShapeTessellator, WindingRules) {
  const swf::FillStyle red = solid(255, 0, 0);
  std::vector<DrawCommand> twice = square(0, 0, 200);
  const std::vector<DrawCommand> inner = square(100, 100, 200);
  twice.insert(twice.end(), inner.begin(), inner.end());
  ShapePaths shape;
  shape.paths.emplace_back(FillPath{&red, twice, FillRule::EvenOdd});
  const Mesh even_odd = tessellate(shape);
  std::get<FillPath>(shape.paths[0]).winding_rule = FillRule::NonZero;
  const Mesh non_zero = tessellate(shape);
  EXPECT_NEAR(triangle_area(even_odd.draws[0], 0, even_odd.draws[0].indices.size()), 150.0, 1e-3);
  EXPECT_NEAR(triangle_area(non_zero.draws[0], 0, non_zero.draws[0].indices.size()), 175.0, 1e-3);
}

TEST(ShapeTessellator, CurvesStayWithinTheTolerance) {
  const swf::FillStyle red = solid(255, 0, 0);
  ShapePaths shape;
  std::vector<DrawCommand> commands = {MoveTo{pt(0, 0)}, QuadraticCurveTo{pt(2000, 0), pt(2000, 2000)},
                                       LineTo{pt(0, 2000)}};
  shape.paths.emplace_back(FillPath{&red, commands, FillRule::EvenOdd});
  const Mesh mesh = tessellate(shape);
  // The exact area is 5/12 of 20000 square pixels; chords of the convex curve cut
  // off at most the tolerance (0.1 pixel) along its 150 pixels.
  const double area = triangle_area(mesh.draws.at(0), 0, mesh.draws[0].indices.size());
  EXPECT_LE(area, 20000.0 * 5 / 12 + 1e-3);
  EXPECT_GE(area, 20000.0 * 5 / 12 - 15.0);
}

TEST(ShapeTessellator, DegenerateScalesGiveFiniteGeometry) {
  const swf::FillStyle red = solid(255, 0, 0);
  const swf::LineStyle hairline = line(0);
  ShapePaths shape;
  std::vector<DrawCommand> curve = {MoveTo{pt(0, 0)}, CubicCurveTo{pt(100, 900), pt(900, -900), pt(1000, 0)}};
  shape.paths.emplace_back(FillPath{&red, curve, FillRule::EvenOdd});
  shape.paths.emplace_back(StrokePath{&hairline, false, curve});
  for (float scale : {0.0f, -2.0f, NAN, INFINITY, 1e30f}) {
    const Mesh mesh = tessellate(shape, scale);
    ASSERT_FALSE(mesh.draws.empty()) << scale;
    std::size_t vertices = 0;
    for (const Draw& draw : mesh.draws) {
      vertices += draw.vertices.size();
      for (const Vertex& v : draw.vertices) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << scale;
    }
    EXPECT_LT(vertices, 100000u) << scale;
  }
}

TEST(ShapeTessellator, EmptyShapes) {
  EXPECT_TRUE(tessellate(ShapePaths{}).draws.empty());
  const swf::FillStyle red = solid(255, 0, 0);
  ShapePaths shape;
  // A fill of one line has no area: its draw has no triangles and is discarded.
  shape.paths.emplace_back(FillPath{&red, polygon({pt(0, 0), pt(100, 0)}), FillRule::EvenOdd});
  shape.paths.emplace_back(FillPath{&red, {}, FillRule::EvenOdd});
  const Mesh mesh = tessellate(shape);
  EXPECT_TRUE(mesh.draws.empty());
  EXPECT_TRUE(mesh.gradients.empty());
}

// The star polygon {n/k}: n points on a circle, each joined to the k-th next,
// whose edges cross n * (k - 1) times.
std::vector<DrawCommand> star(int n, int k) {
  std::vector<DrawCommand> commands;
  constexpr double kRadius = 20000;  // twips
  for (int i = 0; i <= n; ++i) {
    const double angle = 2 * M_PI * ((static_cast<long>(i) * k) % n) / n;
    const swf::Point p = pt(static_cast<int>(std::lround(kRadius * std::cos(angle))),
                            static_cast<int>(std::lround(kRadius * std::sin(angle))));
    if (i == 0) {
      commands.emplace_back(MoveTo{p});
    } else {
      commands.emplace_back(LineTo{p});
    }
  }
  return commands;
}

TEST(ShapeTessellator, FillsThatCrossThemselvesTooOftenAreRefused) {
  const swf::FillStyle red = solid(255, 0, 0);
  struct Case {
    int points, step;
    bool drawn;
  };
  // 909 crossings draw; about 80,000 would hold the fill tessellator for
  // seconds and are refused, while the shape's other fills still draw.
  for (const Case c : {Case{101, 10, true}, Case{401, 200, false}}) {
    ShapePaths shape;
    shape.paths.emplace_back(FillPath{&red, star(c.points, c.step), FillRule::EvenOdd});
    shape.paths.emplace_back(FillPath{&red, square(0, 0, 200), FillRule::EvenOdd});
    base::log::Capture capture("error");
    const Mesh mesh = tessellate(shape);
    ASSERT_EQ(mesh.draws.size(), 1u) << c.points;
    const double area = triangle_area(mesh.draws[0], 0, mesh.draws[0].indices.size());
    if (c.drawn) {
      EXPECT_GT(area, 100.0) << c.points;
      EXPECT_TRUE(capture.records().empty()) << c.points;
    } else {
      EXPECT_NEAR(area, 100.0, 1e-3) << c.points;  // the square alone
      EXPECT_TRUE(capture.contains(LOG_TARGET_TESSELLATOR, base::log::Level::Error, "crosses itself too often"))
          << c.points;
    }
  }
}

// The refusal is logged inside the span of the call when the tessellator's
// debug records are on; a stroke along the same star is drawn, its pieces as
// they are, with nothing logged.
TEST(ShapeTessellator, ARefusedFillIsLoggedInTheSpanAndTheSameStrokeDraws) {
  const swf::FillStyle red = solid(255, 0, 0);
  const swf::LineStyle style = line(20);
  ShapePaths fill;
  fill.paths.emplace_back(FillPath{&red, star(401, 200), FillRule::EvenOdd});
  {
    base::log::Capture capture(std::string("error,") + std::string(LOG_TARGET_TESSELLATOR) + "=debug");
    EXPECT_TRUE(tessellate(fill).draws.empty());
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].message.starts_with("tessellate_shape_with_scale: Tessellation failure: "))
        << records[0].message;
  }
  ShapePaths stroke;
  stroke.paths.emplace_back(StrokePath{&style, false, star(401, 200)});
  base::log::Capture capture("error");
  const Mesh mesh = tessellate(stroke);
  ASSERT_EQ(mesh.draws.size(), 1u);
  EXPECT_GT(mesh.draws[0].indices.size(), 401u * 6);
  EXPECT_TRUE(capture.records().empty());
}

}  // namespace
}  // namespace render::tessellator
