/*
 * Checks how a placed morph shape answers for its bounds, its draws and its hit tests as
 * base.ratio changes. The fixture instantiates a square whose start and end states differ in size,
 * and the tests write a ratio into the instance before they ask anything of it, so the size seen
 * in a result tells which frame it came from. Frames are built on demand, by a draw or by working
 * out the bounds, and a copy reuses the frames of its original. The order of ratio writes, draws
 * and hit tests within a test therefore matters.
 */
#include "core/display_object/morph_shape.hpp"

#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/display_object/display_object.hpp"
#include "display_fixture.hpp"
#include "render_fixture.hpp"

namespace kestrune {
namespace morph_shape_test {

namespace d = display_object;

using test::pt;
using test::rect;

// The declared shape bounds lie 10 twips outside the path on every side, so for size 1000 they are
// -10 to 1010 while the edges span 0 to 1000. That gap lets a test tell which of the two
// rectangles an answer used.
swf::MorphShapeState square_state(std::int32_t size, swf::Rectangle declared_edges) {
  swf::MorphShapeState state;
  state.shape_bounds = rect(-10, size + 10, -10, size + 10);
  state.edge_bounds = declared_edges;
  state.fill_styles = {swf::ColorFill{swf::Color{0, 128, 0, 255}}};
  swf::StyleChangeData start;
  start.move_to = pt(0, 0);
  // Fill styles are numbered from 1, with 0 meaning no fill, so 1 selects the only entry.
  start.fill_style_1 = 1;
  // Edges are deltas from the current point: right, down, left and up by size, which closes the
  // path at the origin.
  state.shape_records = {swf::StyleChange(std::move(start)), swf::StraightEdge{{swf::Twips(size), swf::Twips(0)}},
                         swf::StraightEdge{{swf::Twips(0), swf::Twips(size)}},
                         swf::StraightEdge{{swf::Twips(-size), swf::Twips(0)}},
                         swf::StraightEdge{{swf::Twips(0), swf::Twips(-size)}}};
  return state;
}

// A square growing from 1000 to 3000 twips, id 4.
swf::DefineMorphShape growing_square(std::uint8_t version = 2) {
  swf::DefineMorphShape tag;
  // Edge bounds are filled in below for version 1 as well, so it is the version and not missing
  // values that decides the ScriptEdges answer.
  tag.version = version;
  tag.id = 4;
  tag.start = square_state(1000, rect(0, 1000, 0, 1000));
  tag.end = square_state(3000, rect(0, 3000, 0, 3000));
  return tag;
}

struct MorphShapeDisplayTest : ::testing::Test {
  test::DisplayArena fx;
  test::RenderFixture render;

  DisplayObject placed(DisplayContext& ctx, const swf::DefineMorphShape& tag = growing_square()) {
    render.library.library_for_movie_mut(fx.avm1_movie);
    const DisplayObject morph = d::instantiate_copy(ctx.mc, morph_shape::from_swf_tag(ctx.mc, tag, fx.avm1_movie));
    // The depth is fixed at 1, so a second call in one test puts its object where the first one
    // stood. The handles stay usable for writes and bounds queries either way.
    d::replace_at_depth(ctx, ctx.stage, morph, 1);
    return morph;
  }
};

TEST_F(MorphShapeDisplayTest, BoundsFollowTheRatioOnlyForTheEngine) {
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject morph = placed(ctx);
    const DisplayObject old_tag = placed(ctx, growing_square(1));
    struct Case {
      DisplayObject object;
      std::uint16_t ratio;
      BoundsMode mode;
      swf::Rectangle bounds;
    };
    // Halfway, 32768 / 65535 is a hair over one half, and 1000 + 2000 * 0.500008 comes to 2000 in
    // whole twips.
    const Case cases[] = {
        {morph, 0, BoundsMode::Engine, rect(0, 1000, 0, 1000)},
        {morph, 65535, BoundsMode::Engine, rect(0, 3000, 0, 3000)},
        {morph, 32768, BoundsMode::Engine, rect(0, 2000, 0, 2000)},
        {morph, 32768, BoundsMode::Script, rect(-10, 1010, -10, 1010)},  // the start's, as declared
        {morph, 32768, BoundsMode::ScriptEdges, rect(0, 1000, 0, 1000)},
        {old_tag, 32768, BoundsMode::ScriptEdges, rect(-10, 1010, -10, 1010)},  // no edge bounds in version 1
    };
    for (const Case& c : cases) {
      c.object.write(ctx.mc).base.ratio = c.ratio;
      EXPECT_EQ(d::bounds_with_transform(c.object, render::Matrix::identity(), c.mode), c.bounds)
          << c.ratio << " mode " << static_cast<int>(c.mode);
    }
  });
}

TEST_F(MorphShapeDisplayTest, EachRatioRegistersOnItsFirstDrawAndIsNotCulled) {
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject morph = placed(ctx);
    // The copy is not placed on the stage; it is drawn directly, and its matrix only moves the
    // result.
    const DisplayObject twin = d::instantiate_copy(ctx.mc, morph);
    twin.write(ctx.mc).base.matrix = render::Matrix::translate(swf::Twips(-90000), swf::Twips(0));  // off-stage
    // Four draws over two distinct ratios must register two shapes. Going back to 0 at the end
    // reuses Shape#1 instead of building a third.
    for (std::uint16_t ratio : {0, 0, 65535, 0}) {
      morph.write(ctx.mc).base.ratio = ratio;
      render.draw(morph);
    }
    twin.write(ctx.mc).base.ratio = 65535;
    render.draw(twin);
  });
  ASSERT_EQ(render.backend.shapes().size(), 2u);
  // The second registered shape is the end frame. Its bounds are those of the edges, without the
  // 10 twips of margin that the tag declares.
  EXPECT_EQ(render.backend.shapes()[1].paths.shape_bounds, rect(0, 3000, 0, 3000));
  EXPECT_EQ(render.dump(),
            "RenderShape Shape#1 matrix(1 0 0 1 0 0) cxform(256 256 256 256 0 0 0 0)\n"
            "RenderShape Shape#1 matrix(1 0 0 1 0 0) cxform(256 256 256 256 0 0 0 0)\n"
            "RenderShape Shape#2 matrix(1 0 0 1 0 0) cxform(256 256 256 256 0 0 0 0)\n"
            "RenderShape Shape#1 matrix(1 0 0 1 0 0) cxform(256 256 256 256 0 0 0 0)\n"
            "RenderShape Shape#2 matrix(1 0 0 1 -90000 0) cxform(256 256 256 256 0 0 0 0)\n");
}

TEST_F(MorphShapeDisplayTest, HitTestsTheFrameAtTheCurrentRatio) {
  base::log::Capture capture("warn");
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject morph = placed(ctx);
    morph.write(ctx.mc).base.ratio = 65535;
    // No draw has happened yet. The point lies inside the 3000 square but outside the 1000 one, so
    // the same point misses once the ratio is back at 0.
    EXPECT_TRUE(d::hit_test_shape(morph, pt(2500, 2500), 0)) << "the bounds built the end frame";
    morph.write(ctx.mc).base.ratio = 0;
    EXPECT_FALSE(d::hit_test_shape(morph, pt(2500, 2500), 0));
    EXPECT_TRUE(d::hit_test_shape(morph, pt(500, 500), 0));
    EXPECT_TRUE(capture.records().empty());

    // With a scroll rectangle the bounds are the rectangle's, so a ratio never
    // drawn has no frame to test.
    morph.write(ctx.mc).base.scroll_rect = rect(0, 4000, 0, 4000);
    // At this ratio the square is about 1037 twips wide, so (500, 500) would be inside it. The
    // miss can only come from the frame not being there.
    morph.write(ctx.mc).base.ratio = 1234;
    EXPECT_FALSE(d::hit_test_shape(morph, pt(500, 500), 0));
    EXPECT_TRUE(capture.contains("kestrune_core::display_object::morph_shape", base::log::Level::Warn,
                                 "Missing ratio for morph shape"));
    render.draw(morph);
    // The warning from the failed test above is still recorded and would spoil the empty check
    // below.
    capture.clear();
    EXPECT_TRUE(d::hit_test_shape(morph, pt(500, 500), 0)) << "drawn once, the ratio is there";
    EXPECT_TRUE(capture.records().empty());

    // The frame for this ratio now exists and the point was just hit, so only the visibility flag
    // can turn the answer around.
    morph.write(ctx.mc).base.set(display_flags::visible, false);
    EXPECT_FALSE(d::hit_test_shape(morph, pt(500, 500), hit_test_options::skip_invisible));
  });
}

}  // namespace
}  // namespace kestrune
