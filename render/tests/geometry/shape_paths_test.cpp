/*
 * Checks how ShapePaths turns the edge records of a SWF shape into fill and stroke paths. Small
 * helpers build the records, each test converts a shape, and the resulting draw commands are
 * compared point by point. Record coordinates are relative to the pen while the commands are
 * absolute, so the expected lists are the running sums. Fill paths point at styles inside the
 * source shape, so a test that compares those pointers has to keep the shape alive.
 */
#include <gtest/gtest.h>

#include "render/shape_paths.hpp"

namespace render {
namespace {

using swf::Twips;

swf::Point pt(int x, int y) { return swf::Point{Twips(x), Twips(y)}; }

// An argument left as nullopt leaves that field unset in the record, which differs from setting it
// to zero. Style indices count from 1, so index 1 names element 0 of the style list.
swf::ShapeRecord style(std::optional<swf::Point> move, std::optional<std::uint32_t> fill0,
                       std::optional<std::uint32_t> fill1, std::optional<std::uint32_t> line = std::nullopt) {
  swf::StyleChangeData change;
  change.move_to = move;
  change.fill_style_0 = fill0;
  change.fill_style_1 = fill1;
  change.line_style = line;
  return swf::StyleChange(std::move(change));
}
swf::ShapeRecord edge(int dx, int dy) { return swf::StraightEdge{swf::PointDelta{Twips(dx), Twips(dy)}}; }

// The styles are default ones, since the tests look at which style a path uses and not at what it
// contains.
swf::DefineShape shape_with(std::size_t fills, std::size_t lines, std::vector<swf::ShapeRecord> records) {
  swf::DefineShape shape;
  for (std::size_t i = 0; i < fills; ++i) shape.styles.fill_styles.push_back(swf::ColorFill{});
  for (std::size_t i = 0; i < lines; ++i) shape.styles.line_styles.push_back(swf::LineStyle{});
  shape.shape_records = std::move(records);
  return shape;
}

// A clockwise 100-twip square from (0, 0), with its fill on the given side.
std::vector<swf::ShapeRecord> square(bool fill0) {
  return {fill0 ? style(pt(0, 0), 1, std::nullopt) : style(pt(0, 0), std::nullopt, 1), edge(100, 0), edge(0, 100),
          edge(-100, 0), edge(0, -100)};
}

// The generic lambda works for fill and stroke paths alike because both have a commands member. An
// index past the end throws from at() instead of reading outside the vector.
std::vector<DrawCommand> commands_of(const ShapePaths& paths, std::size_t i) {
  return std::visit([](const auto& p) { return p.commands; }, paths.paths.at(i));
}

TEST(FromSwfShape, FillOneSquareInOrderFillZeroReversed) {
  const swf::DefineShape one = shape_with(1, 0, square(false));
  const ShapePaths paths = ShapePaths::from_swf_shape(one);
  ASSERT_EQ(paths.paths.size(), 1u);
  const std::vector<DrawCommand> clockwise = {MoveTo{pt(0, 0)}, LineTo{pt(100, 0)}, LineTo{pt(100, 100)},
                                              LineTo{pt(0, 100)}, LineTo{pt(0, 0)}};
  EXPECT_EQ(commands_of(paths, 0), clockwise);
  // Compares addresses: the path must refer to the shape's own style, not to a copy of it.
  EXPECT_EQ(std::get<FillPath>(paths.paths[0]).style, &one.styles.fill_styles[0]);

  // The shape is a temporary, so the style pointer in the path must not be followed after this
  // statement. Only the commands are read.
  const ShapePaths reversed = ShapePaths::from_swf_shape(shape_with(1, 0, square(true)));
  // With the fill on side 0 each edge is flipped and their order is reversed. The square's last
  // edge, (0, 100) to (0, 0), becomes the first line, from (0, 0) to (0, 100).
  const std::vector<DrawCommand> counter = {MoveTo{pt(0, 0)}, LineTo{pt(0, 100)}, LineTo{pt(100, 100)},
                                            LineTo{pt(100, 0)}, LineTo{pt(0, 0)}};
  EXPECT_EQ(commands_of(reversed, 0), counter);
}

TEST(FromSwfShape, RunsMeetingEndToStartAreJoined) {
  // The second half of the square comes first; the first half ends where it begins.
  const swf::DefineShape shape = shape_with(1, 0,
                                            {style(pt(100, 100), std::nullopt, 1), edge(-100, 0), edge(0, -100),
                                             style(pt(0, 0), std::nullopt, 1), edge(100, 0), edge(0, 100)});
  const ShapePaths paths = ShapePaths::from_swf_shape(shape);
  ASSERT_EQ(paths.paths.size(), 1u);
  // The first run ends where the second begins: one sub-path, the first run first.
  const std::vector<DrawCommand> joined = {MoveTo{pt(100, 100)}, LineTo{pt(0, 100)}, LineTo{pt(0, 0)},
                                           LineTo{pt(100, 0)}, LineTo{pt(100, 100)}};
  EXPECT_EQ(commands_of(paths, 0), joined);
}

TEST(FromSwfShape, StyleIndexPastTheListFillsNothing) {
  // The list has three fills and the records ask for the fifth, so the triangle's edges must be
  // dropped without reading past the list.
  const swf::DefineShape shape = shape_with(
      3, 0, {style(pt(0, 0), std::nullopt, 5), edge(100, 0), edge(0, 100), edge(-100, -100)});
  EXPECT_TRUE(ShapePaths::from_swf_shape(shape).paths.empty());
}

TEST(FromSwfShape, StrokesKnowWhetherTheyClose) {
  // The first three edges sum to zero, so that stroke ends at its start and counts as closed. The
  // single edge from (500, 500) ends at (510, 500) and stays open.
  std::vector<swf::ShapeRecord> records = {
      style(pt(0, 0), std::nullopt, std::nullopt, 1),     edge(100, 0), edge(0, 100), edge(-100, -100),
      style(pt(500, 500), std::nullopt, std::nullopt, 1), edge(10, 0)};
  // A move with no edge after it: a single-point segment makes no stroke.
  records.push_back(style(pt(900, 900), std::nullopt, std::nullopt, 1));
  const ShapePaths paths = ShapePaths::from_swf_shape(shape_with(0, 1, records));
  ASSERT_EQ(paths.paths.size(), 2u);
  EXPECT_TRUE(std::get<StrokePath>(paths.paths[0]).is_closed);
  EXPECT_FALSE(std::get<StrokePath>(paths.paths[1]).is_closed);
}

TEST(FromSwfShape, CurvesBecomeQuadratics) {
  // The second delta of a curve is relative to its control point: the control is at (50, 0) and
  // the end at (50 + 50, 0 + 50) = (100, 50).
  const swf::DefineShape shape = shape_with(
      1, 0,
      {style(pt(0, 0), std::nullopt, 1),
       swf::CurvedEdge{swf::PointDelta{Twips(50), Twips(0)}, swf::PointDelta{Twips(50), Twips(50)}}, edge(-100, -50)});
  const std::vector<DrawCommand> expected = {MoveTo{pt(0, 0)}, QuadraticCurveTo{pt(50, 0), pt(100, 50)},
                                             LineTo{pt(0, 0)}};
  EXPECT_EQ(commands_of(ShapePaths::from_swf_shape(shape), 0), expected);
}

TEST(FromSwfShape, NewStylesStartALayer) {
  swf::StyleChangeData change;
  // From this record on, fill index 1 names the first entry of the new list. The square and the
  // triangle both use index 1 yet must give two paths.
  change.new_styles = swf::ShapeStyles{{swf::ColorFill{}}, {}};
  change.fill_style_1 = 1;
  change.move_to = pt(200, 0);
  std::vector<swf::ShapeRecord> records = square(false);
  records.push_back(swf::StyleChange(change));
  records.insert(records.end(), {edge(100, 0), edge(0, 100), edge(-100, -100)});
  const swf::DefineShape shape = shape_with(1, 0, records);
  const ShapePaths paths = ShapePaths::from_swf_shape(shape);
  ASSERT_EQ(paths.paths.size(), 2u);
  // The square takes up records 0 to 4, so the style change is record 5. The address has to come
  // from the shape's own records, since the local change was copied into them.
  EXPECT_EQ(std::get<FillPath>(paths.paths[1]).style,
            &(*std::get<swf::StyleChange>(shape.shape_records[5])->new_styles).fill_styles[0]);
}

TEST(FillRuleFromName, ExactNames) {
  EXPECT_EQ(fill_rule_from_name("evenOdd"), FillRule::EvenOdd);
  EXPECT_EQ(fill_rule_from_name("nonZero"), FillRule::NonZero);
  // The match is case-sensitive, and an unknown name gives nullopt instead of a default rule.
  EXPECT_EQ(fill_rule_from_name("EvenOdd"), std::nullopt);
}

}  // namespace
}  // namespace render
