/*
 * Drives a Drawing through its calls and compares what it stores, shows, hit-tests and registers
 * with expected values. Style and fill calls set the state that later pushed commands extend; an
 * open fill holds finished strokes as pending until ending the fill moves fill and strokes to the
 * path list. Rendering asks the backend for a shape handle, which is kept until a change drops it.
 * The small helpers build twips points, commands and styles so that the expected values read as
 * plain numbers.
 */
#include "core/drawing/drawing.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "base/log.hpp"
#include "render/recording_backend.hpp"

namespace kestrune {
namespace {

using render::testing::RecordingRenderBackend;

swf::Point pt(std::int32_t x, std::int32_t y) { return swf::Point{swf::Twips(x), swf::Twips(y)}; }
DrawCommand move(std::int32_t x, std::int32_t y) { return render::MoveTo{pt(x, y)}; }
DrawCommand line(std::int32_t x, std::int32_t y) { return render::LineTo{pt(x, y)}; }
// Both x values come before both y values, so rect(-10, 110, -10, 10) spans x from -10 to 110 and
// y from -10 to 10.
swf::Rectangle rect(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
  return swf::Rectangle{swf::Twips(x0), swf::Twips(x1), swf::Twips(y0), swf::Twips(y1)};
}
swf::LineStyle stroke(std::int32_t width) { return swf::LineStyle{swf::Twips(width), swf::ColorFill{}, 0, {}}; }
swf::FillStyle red() { return swf::ColorFill{swf::Color{255, 0, 0, 255}}; }
swf::FillStyle gradient() { return swf::LinearGradientFill{}; }

// One stroke width and command list with the two bounds they must give: shape_bounds include the
// stroke's spread, edge_bounds follow the bare segments.
struct BoundsCase {
  std::int32_t width;
  std::vector<DrawCommand> commands;
  swf::Rectangle shape_bounds;
  swf::Rectangle edge_bounds;
};

// The spread is half the width by integer division: a width of 3 gives 1, so x from 0 to 100 grows
// to -1 to 101. In the two-subpath case a width of 2 also spreads by 1, turning edges of -30 to 20
// across into -31 to 21.
TEST(DrawingTest, BoundsGrowByHalfTheStrokeWidth) {
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  const BoundsCase cases[] = {
      {20, {move(0, 0), line(100, 0)}, rect(-10, 110, -10, 10), rect(0, 100, 0, 0)},
      {3, {move(0, 0), line(100, 0)}, rect(-1, 101, -1, 1), rect(0, 100, 0, 0)},
      // A move alone never grows the bounds; each subpath's first segment adds its start.
      {0, {move(50, 50)}, render::invalid_rectangle(), render::invalid_rectangle()},
      {2, {move(10, 10), line(20, 10), move(-30, 40), line(-30, 50)}, rect(-31, 21, 9, 51), rect(-30, 20, 10, 50)},
      // Near the edge of the twips range the spread saturates instead of wrapping.
      {20, {move(MAX - 5, 0), line(MAX, 0)}, rect(MAX - 15, MAX, -10, 10), rect(MAX - 5, MAX, 0, 0)},
      // A curve's bounds hold its extreme, not its control point.
      {0, {move(0, 0), render::QuadraticCurveTo{pt(50, 100), pt(100, 0)}}, rect(0, 100, 0, 50), rect(0, 100, 0, 50)},
      // A negative width from a script spreads nothing.
      {-40, {move(0, 0), line(100, 0)}, rect(0, 100, 0, 0), rect(0, 100, 0, 0)},
  };
  for (const BoundsCase& c : cases) {
    Drawing drawing;
    // The stroke is set before the commands are pushed, so that its width is already in force when
    // each segment grows the bounds. In the curve case the height peaks halfway along, where the
    // control point weighs one half: 100 / 2 gives 50.
    drawing.set_line_style(stroke(c.width));
    for (const DrawCommand& command : c.commands) drawing.push_command(command);
    EXPECT_EQ(drawing.shape_bounds(), c.shape_bounds) << "width " << c.width;
    EXPECT_EQ(drawing.edge_bounds(), c.edge_bounds) << "width " << c.width;
  }
}

// Ending a fill appends a line back to its start but leaves the pen at its last point, so later
// drawing continues from (100, 100) and not from the closing point.
TEST(DrawingTest, EndFillClosesTheFillAndKeepsTheCursor) {
  Drawing drawing;
  drawing.start_fill(red());
  drawing.push_command(move(0, 0));
  drawing.push_command(line(100, 0));
  drawing.push_command(line(100, 100));
  drawing.start_fill(std::nullopt);

  ASSERT_EQ(drawing.paths().size(), 1u);
  const auto& fill = std::get<DrawingFill>(drawing.paths()[0]);
  EXPECT_EQ(fill.rule, FillRule::EvenOdd);
  // The first move comes from start_fill, which opens the path at the pen, here still (0, 0). The
  // second is the pushed one, and the last line is the closing segment added when the fill ended.
  const std::vector<DrawCommand> expected{move(0, 0), move(0, 0), line(100, 0), line(100, 100), line(0, 0)};
  EXPECT_EQ(fill.commands, expected);
  EXPECT_EQ(drawing.cursor(), pt(100, 100));
  EXPECT_FALSE(drawing.current_fill().has_value());
}

// Follows two strokes drawn over one fill, first while the fill is open and then after it ends.
// The order to keep is the fill first, then the strokes in the order drawn, or the fill would
// paint over its own outline.
TEST(DrawingTest, StrokesOverAnOpenFillAreDrawnAboveItAndShownClosed) {
  Drawing drawing;
  drawing.start_fill(red(), FillRule::NonZero);
  drawing.set_line_style(stroke(20));
  drawing.push_command(move(0, 0));
  drawing.push_command(line(100, 0));
  drawing.set_line_style(stroke(40));  // the first stroke waits for the fill
  drawing.push_command(line(100, 100));

  // The fill is still open here, so these paths are put together from the open fill, the one
  // waiting stroke and the stroke in progress, in that order.
  const render::ShapePaths open = drawing.shape_paths();
  ASSERT_EQ(open.paths.size(), 3u);
  const auto& open_fill = std::get<render::FillPath>(open.paths[0]);
  EXPECT_EQ(open_fill.winding_rule, FillRule::NonZero);
  const auto& waiting = std::get<render::StrokePath>(open.paths[1]);
  EXPECT_EQ(waiting.style->width, swf::Twips(20));
  EXPECT_TRUE(waiting.is_closed);
  EXPECT_EQ(waiting.commands.back(), line(0, 0));
  const auto& current = std::get<render::StrokePath>(open.paths[2]);
  EXPECT_EQ(current.style->width, swf::Twips(40));
  EXPECT_TRUE(current.is_closed);
  EXPECT_EQ(current.commands.back(), line(0, 0));
  // Showing the strokes closed changes nothing stored.
  EXPECT_EQ(drawing.pending_lines()[0].commands.back(), line(100, 0));
  EXPECT_EQ(drawing.current_line()->commands.back(), line(100, 100));

  // Ending the fill commits three paths in one step: the fill, the waiting stroke of width 20, and
  // the part of the current stroke drawn so far.
  drawing.start_fill(std::nullopt);
  const auto& paths = drawing.paths();
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<DrawingFill>(paths[0]));
  EXPECT_EQ(std::get<DrawingLine>(paths[1]).style.width, swf::Twips(20));
  const auto& split = std::get<DrawingLine>(paths[2]);
  EXPECT_EQ(split.style.width, swf::Twips(40));
  EXPECT_EQ(split.commands.back(), line(0, 0));  // closed with the fill
  EXPECT_FALSE(split.is_closed);                 // the pen stayed at (100, 100)
  // The stroke in progress continues as a new path from the cursor.
  ASSERT_TRUE(drawing.current_line().has_value());
  EXPECT_EQ(drawing.current_line()->commands, std::vector<DrawCommand>{move(100, 100)});
}

// A line fill replaces the fill of the current stroke style and keeps its width and NO_CLOSE flag.
// With no current line there is nothing to restyle, so the drawing stays empty.
TEST(DrawingTest, LineFillStyleNeedsALineAndSetsHasFillForNonSolidFills) {
  Drawing empty;
  empty.set_line_fill_style(gradient());
  EXPECT_TRUE(empty.is_empty());
  EXPECT_TRUE(empty.paths().empty());
  EXPECT_FALSE(empty.current_line().has_value());

  Drawing drawing;
  swf::LineStyle style = stroke(30);
  style.flags = swf::LineStyleFlag::ROUND | swf::LineStyleFlag::NO_CLOSE;
  drawing.set_line_style(style);
  drawing.push_command(line(10, 0));
  // Changing the fill ends the stroke drawn so far and starts another at the pen, which is why one
  // path is committed and the new stroke holds just a move to (10, 0).
  drawing.set_line_fill_style(gradient());
  const swf::LineStyle& with_gradient = drawing.current_line()->style;
  EXPECT_EQ(with_gradient.flags, swf::LineStyleFlag::NO_CLOSE | swf::LineStyleFlag::HAS_FILL);
  EXPECT_EQ(with_gradient.width, swf::Twips(30));
  ASSERT_EQ(drawing.paths().size(), 1u);  // the old stroke ended
  EXPECT_EQ(drawing.current_line()->commands, std::vector<DrawCommand>{move(10, 0)});

  // Going back to a solid colour must also remove HAS_FILL, or the flag would disagree with the
  // fill that the style now carries.
  drawing.set_line_fill_style(red());
  EXPECT_EQ(drawing.current_line()->style.flags, swf::LineStyleFlag::NO_CLOSE);
  EXPECT_EQ(drawing.current_line()->style.fill_style, red());
}

TEST(DrawingTest, ANewDrawingRendersNothingAndOneMoveAnEmptyShape) {
  RecordingRenderBackend backend;
  render::CommandList commands;
  Drawing drawing;
  drawing.render(backend, commands, render::Transform{});
  EXPECT_TRUE(commands.empty());
  EXPECT_TRUE(backend.shapes().empty());

  // One move is enough to make the drawing count as non-empty, so it registers a shape and emits a
  // command although the shape has no paths and its bounds are still invalid.
  drawing.push_command(move(10, 10));
  drawing.render(backend, commands, render::Transform{});
  ASSERT_EQ(backend.shapes().size(), 1u);
  EXPECT_TRUE(backend.shapes()[0].paths.paths.empty());
  EXPECT_EQ(backend.shapes()[0].paths.shape_bounds, render::invalid_rectangle());
  EXPECT_EQ(render::testing::dump_command_list(commands),
            "RenderShape Shape#1 matrix(1 0 0 1 0 0) cxform(256 256 256 256 0 0 0 0)\n");
}

// The backend's shape count shows when a registration happens: unchanged drawings reuse their
// handle, and a change makes the next request register again.
TEST(DrawingTest, RegistersOncePerChange) {
  RecordingRenderBackend backend;
  Drawing drawing;
  drawing.start_fill(red());
  drawing.push_command(line(100, 0));
  // Each pass uses a new command list, so ten renders give one command apiece while the backend
  // still holds a single shape.
  for (int i = 0; i < 10; ++i) {
    render::CommandList commands;
    drawing.render(backend, commands, render::Transform{});
    EXPECT_EQ(commands.commands().size(), 1u);
  }
  EXPECT_EQ(backend.shapes().size(), 1u);

  // A copy shares the registered shape until one of them changes.
  Drawing copy = drawing.clone();
  EXPECT_EQ(copy.render_handle(backend), drawing.render_handle(backend));
  EXPECT_EQ(backend.shapes().size(), 1u);

  // A close with the pen already at the start changes nothing; other calls drop the handle.
  drawing.push_command(line(0, 0));
  drawing.render_handle(backend);
  ASSERT_EQ(backend.shapes().size(), 2u);
  drawing.close_fill_path();
  EXPECT_TRUE(drawing.has_render_handle());
  // This call drops the handle even though no line style was set before. The clone keeps its own
  // handle and its two fill commands, the opening move and one line, because later changes to the
  // source don't reach it.
  drawing.set_line_style(std::nullopt);
  EXPECT_FALSE(drawing.has_render_handle());
  EXPECT_TRUE(copy.has_render_handle());
  EXPECT_EQ(copy.current_fill()->commands.size(), 2u);
}

// Ids are positions in the drawing's own list, counted from 0 in the order added. With two
// bitmaps, id 2 is the first one out of range, and looking it up gives an empty result.
TEST(DrawingTest, BitmapFillIdsIndexTheDrawingsOwnList) {
  RecordingRenderBackend backend;
  Drawing drawing;
  const render::BitmapHandle first = *backend.register_bitmap(
      render::Bitmap::make(2, 3, render::BitmapFormat::Rgba, {}));
  const render::BitmapHandle second = *backend.register_bitmap(
      render::Bitmap::make(4, 5, render::BitmapFormat::Rgba, {}));
  EXPECT_EQ(drawing.add_bitmap(DrawingBitmap{first, 2, 3}), std::optional<std::uint16_t>(0));
  EXPECT_EQ(drawing.add_bitmap(DrawingBitmap{second, 4, 5}), std::optional<std::uint16_t>(1));

  EXPECT_EQ(drawing.bitmap_size(1), (render::BitmapSize{4, 5}));
  EXPECT_EQ(drawing.bitmap_handle(1, backend), second);
  EXPECT_EQ(drawing.bitmap_size(2), std::nullopt);
  EXPECT_EQ(drawing.bitmap_size(3), std::nullopt);
  EXPECT_EQ(drawing.bitmap_handle(3, backend), std::nullopt);

  // The clone shares the bitmaps.
  Drawing copy = drawing.clone();
  EXPECT_EQ(copy.bitmap_handle(0, backend), first);

  // Ids are 16-bit: the list stops growing once every id is taken.
  for (std::size_t i = drawing.bitmaps().size(); i <= 0xFFFF; ++i) ASSERT_TRUE(drawing.add_bitmap({first, 2, 3}));
  // The loop has filled ids 0 to 65535. The next id would be 65536, which doesn't fit 16 bits, so
  // the bitmap is refused and the list keeps its size.
  EXPECT_EQ(drawing.add_bitmap({second, 4, 5}), std::nullopt);
  EXPECT_EQ(drawing.bitmaps().size(), 65536u);
}

// Once the command limit is reached, calls are refused whole: the pen, the open fill, the line
// style and the render handle stay as they were.
TEST(DrawingTest, AFullDrawingIgnoresFurtherDrawingWithOneWarning) {
  base::log::Capture capture("warn");
  RecordingRenderBackend backend;
  Drawing drawing;
  drawing.start_fill(red());
  // start_fill has already stored a move, so pushing MAX_COMMANDS lines asks for more than fits
  // and at least the last push is refused. The checks below allow the count to stop up to three
  // short of the limit.
  for (std::size_t i = 0; i < Drawing::MAX_COMMANDS; ++i) drawing.push_command(line(static_cast<std::int32_t>(i), 1));
  EXPECT_LE(drawing.command_count(), Drawing::MAX_COMMANDS);
  EXPECT_GT(drawing.command_count(), Drawing::MAX_COMMANDS - 4);
  // A handle must exist before the refused calls, so that finding it afterwards shows they did not
  // count as changes.
  drawing.render_handle(backend);
  const swf::Point cursor = drawing.cursor();

  drawing.push_command(line(-5, -5));
  drawing.start_fill(std::nullopt);
  drawing.set_line_style(stroke(10));
  EXPECT_EQ(drawing.cursor(), cursor);
  EXPECT_TRUE(drawing.current_fill().has_value());
  EXPECT_FALSE(drawing.current_line().has_value());
  EXPECT_TRUE(drawing.has_render_handle());  // a refused call is no change
  std::size_t warnings = 0;
  // The comparison adds 1 for each record logged under the drawing's target. Several calls were
  // refused, yet the sum must be 1.
  for (const auto& record : capture.records()) warnings += record.target == "kestrune_core::drawing";
  EXPECT_EQ(warnings, 1u);
}

// Builds up a committed fill and strokes, a moved pen and a render handle before clearing, so that
// each reset checked below has something to reset. The default winding rule is the setting that
// survives.
TEST(DrawingTest, ClearStartsOverAndKeepsTheWindingRule) {
  RecordingRenderBackend backend;
  Drawing drawing;
  drawing.set_default_winding_rule(FillRule::NonZero);
  drawing.set_line_style(stroke(20));
  drawing.start_fill(red());
  drawing.push_command(move(5, 5));
  drawing.push_command(line(100, 0));
  // Changing the style while the fill is open sends the first stroke to the pending list, and
  // ending the fill then commits it.
  drawing.set_line_style(stroke(4));
  drawing.start_fill(std::nullopt);
  drawing.render_handle(backend);
  drawing.clear();
  EXPECT_TRUE(drawing.is_empty());
  EXPECT_FALSE(drawing.has_render_handle());
  EXPECT_TRUE(drawing.paths().empty());
  EXPECT_FALSE(drawing.current_fill() || drawing.current_line());
  EXPECT_TRUE(drawing.pending_lines().empty());
  EXPECT_EQ(drawing.shape_bounds(), render::invalid_rectangle());
  EXPECT_EQ(drawing.edge_bounds(), render::invalid_rectangle());
  EXPECT_EQ(drawing.cursor(), pt(0, 0));
  EXPECT_EQ(drawing.fill_start(), pt(0, 0));
  EXPECT_EQ(drawing.command_count(), 0u);
  EXPECT_EQ(drawing.default_winding_rule(), FillRule::NonZero);
  // A cleared drawing renders nothing, like a new one.
  render::CommandList commands;
  drawing.render(backend, commands, render::Transform{});
  EXPECT_TRUE(commands.empty());
}

TEST(DrawingTest, HitTestsFillsStrokesAndTheOpenFillsClosingSegment) {
  // A square 0..1000 filled, with a stroke of width 100 along its top, and
  // then an open fill and stroke from (2000, 0) to (3000, 0) to (3000, 1000).
  Drawing drawing;
  drawing.start_fill(red());
  drawing.push_command(move(0, 0));
  drawing.set_line_style(stroke(100));
  drawing.push_command(line(1000, 0));
  // The stroke is switched off after the top side, so the other sides of the square belong to the
  // fill alone. That is why a point 40 below the bottom misses while one 40 above the top hits.
  drawing.set_line_style(std::nullopt);
  for (const auto& step : {line(1000, 1000), line(0, 1000)}) drawing.push_command(step);
  drawing.start_fill(std::nullopt);
  drawing.start_fill(red());
  // The second fill and its stroke are left open on purpose, so the hit test must also cover paths
  // not yet committed.
  drawing.set_line_style(stroke(100));
  for (const auto& step : {move(2000, 0), line(3000, 0), line(3000, 1000)}) drawing.push_command(step);

  struct Case {
    swf::Point point;
    bool hit;
  };
  const Case cases[] = {
      {pt(500, 500), true},    // inside the committed square
      {pt(500, -40), true},    // on its top stroke, outside the fill
      {pt(500, 1040), false},  // below the square: its bottom has no stroke
      {pt(2900, 200), true},   // inside the open fill, closed back to its start
      {pt(3040, 500), true},   // on the open stroke
      {pt(2500, 540), true},   // on the segment that would close the open fill
      {pt(2200, 800), false},  // beyond that segment
      {pt(1500, 500), false},  // between the two
  };
  const render::Matrix identity = render::Matrix::identity();
  // A stroke of width 100 reaches 50 to each side. The closing segment runs along y = x - 2000, so
  // (2500, 540) is 40 below it vertically, about 28 in true distance, and hits; (2200, 800) is
  // about 424 away and misses.
  for (const Case& c : cases) {
    EXPECT_EQ(drawing.hit_test(c.point, identity), c.hit) << c.point.x.value << ", " << c.point.y.value;
  }
}

}  // namespace
}  // namespace kestrune
