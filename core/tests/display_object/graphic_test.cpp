/*
 * Checks when a shape's graphic is tessellated, culled, drawn and hit, by drawing hand-built
 * objects and reading back what the render fixture recorded. The tests turn a square built in code
 * into a display object inside the arena's run callback, write its matrix or scroll rectangle
 * directly, then compare registered scales, registered shapes and commands. The movie's library is
 * created before the square is made from its tag. The last tests attach a Drawing to the graphic
 * and look at what that does to bounds, hits, copies and an otherwise empty shape.
 */
#include "core/display_object/graphic.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/log.hpp"
#include "core/display_object/display_object.hpp"
#include "display_fixture.hpp"
#include "render_fixture.hpp"

namespace kestrune {
namespace graphic_test {

namespace d = display_object;

using test::pt;
using test::rect;

// A red square of 2000 twips (100 pixels) at the origin, id 7.
swf::DefineShape square() {
  swf::DefineShape shape;
  shape.version = 1;
  shape.id = 7;
  shape.shape_bounds = rect(0, 2000, 0, 2000);
  shape.edge_bounds = shape.shape_bounds;
  shape.styles.fill_styles = {swf::ColorFill{swf::Color{255, 0, 0, 255}}};
  swf::StyleChangeData start;
  start.move_to = pt(0, 0);
  // Fill styles are numbered from 1 in a shape record, 0 meaning no fill, so 1 picks the single
  // red entry of fill_styles.
  start.fill_style_1 = 1;
  // Straight edges hold offsets from the current point, not positions. The four add up to (0, 0),
  // which closes the outline at the origin where the fill began.
  shape.shape_records = {swf::StyleChange(std::move(start)), swf::StraightEdge{{swf::Twips(2000), swf::Twips(0)}},
                         swf::StraightEdge{{swf::Twips(0), swf::Twips(2000)}},
                         swf::StraightEdge{{swf::Twips(-2000), swf::Twips(0)}},
                         swf::StraightEdge{{swf::Twips(0), swf::Twips(-2000)}}};
  return shape;
}

// The offsets are in twips, 20 to a pixel, and are not multiplied by s.
render::Matrix scaled(float s, std::int32_t tx = 0, std::int32_t ty = 0) {
  return render::Matrix{s, 0, 0, s, swf::Twips(tx), swf::Twips(ty)};
}

struct GraphicTest : ::testing::Test {
  test::DisplayArena fx;
  test::RenderFixture render;

  // An instance of the square in an AVM1 movie whose library exists.
  DisplayObject placed(DisplayContext& ctx) {
    render.library.library_for_movie_mut(fx.avm1_movie);
    const DisplayObject prototype = graphic::from_swf_tag(ctx.mc, square(), fx.avm1_movie);
    // The tests get a copy, not the object made from the tag, so that further copies stand beside
    // it as equal instances of one definition.
    const DisplayObject shape = d::instantiate_copy(ctx.mc, prototype);
    d::replace_at_depth(ctx, ctx.stage, shape, 1);
    return shape;
  }
};

TEST_F(GraphicTest, TessellatesOnlyForScalesTheCacheCannotServe) {
  struct Case {
    std::vector<float> drawn;
    std::vector<float> registered;  // in order; the definition's own tessellation is registered at 1
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In the first row 1.9 is served by the tessellation made at 1, while 2.1 needs its own. In the
  // second, the closing 1 is registered again, so what was made for the first draw no longer
  // serves after four larger scales. In the third, shrinking to 0.5 reuses the tessellation at 1.
  // In the last, 1e9 and 3e9 are both cut to MAX_SCALE, so the second draw finds what the first
  // one registered.
  const Case cases[] = {
      {{1.0f, 1.9f, 2.1f}, {1.0f, 2.1f}},
      {{1.0f, 4.0f, 16.0f, 64.0f, 256.0f, 1.0f}, {1.0f, 4.0f, 16.0f, 64.0f, 256.0f, 1.0f}},
      {{1.0f, 0.5f, 1.0f}, {1.0f}},
      // Collapsed or broken transforms draw with the definition's own
      // tessellation, made once, and cache nothing.
      {std::vector<float>(100, 0.0f), {1.0f}},
      {{nan, nan, 1e-4f}, {1.0f}},
      {{1e9f, 3e9f}, {TessellationCache::MAX_SCALE}},
  };
  for (const Case& c : cases) {
    // A new fixture for each row keeps its registered scales and commands apart from those of the
    // rows before it.
    test::RenderFixture fresh;
    fx.run([&](DisplayContext& ctx) {
      fresh.library.library_for_movie_mut(fx.avm1_movie);
      const DisplayObject shape = graphic::from_swf_tag(ctx.mc, square(), fx.avm1_movie);
      fresh.context.offscreen = true;  // the scale, not the culling, is under test
      for (float s : c.drawn) {
        shape.write(ctx.mc).base.matrix = scaled(s);
        fresh.draw(shape);
      }
    });
    EXPECT_EQ(fresh.registered_scales(), c.registered) << "first scale " << c.drawn.front();
    // Zero, NaN and tiny scales must still yield one command per draw; they skip the cache, not
    // the drawing.
    EXPECT_EQ(fresh.commands.commands().size(), c.drawn.size());
  }
}

TEST_F(GraphicTest, InstancesShareTheDefinitionAndItsCache) {
  // The capture has to be in place before the first draw, since the debug lines checked at the end
  // are written while drawing.
  base::log::Capture capture("kestrune_core::display_object::graphic=debug");
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject a = placed(ctx);
    const DisplayObject b = d::instantiate_copy(ctx.mc, a);
    d::replace_at_depth(ctx, ctx.stage, b, 2);
    // Because both instances hold the same static data, b drawn at 1 reuses the shape registered
    // for a, and b at 3 adds a second entry to that same cache. Hence three commands but two
    // registered scales.
    EXPECT_EQ(a.get().graphic->static_data, b.get().graphic->static_data);
    render.draw(a);
    render.draw(b);
    b.write(ctx.mc).base.matrix = scaled(3.0f);
    render.draw(b);
  });
  EXPECT_EQ(render.registered_scales(), (std::vector<float>{1.0f, 3.0f}));
  EXPECT_EQ(render.dump(),
            "RenderShape Shape#1 matrix(1 0 0 1 0 0) cxform(256 256 256 256 0 0 0 0)\n"
            "RenderShape Shape#1 matrix(1 0 0 1 0 0) cxform(256 256 256 256 0 0 0 0)\n"
            "RenderShape Shape#2 matrix(3 0 0 3 0 0) cxform(256 256 256 256 0 0 0 0)\n");
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::graphic", base::log::Level::Debug,
                               "Graphic id=7 retessellated: new_scale=1.00, cache_size=0"));
  // The logged size is the count before the new entry goes in: 0 for scale 1, then 1 for scale 3.
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::graphic", base::log::Level::Debug,
                               "Graphic id=7 retessellated: new_scale=3.00, cache_size=1"));
}

TEST_F(GraphicTest, ShapesOutsideTheViewAreCulledExceptOffscreen) {
  struct Case {
    render::Matrix matrix;
    std::optional<swf::Rectangle> scroll_rect;
    bool drawn;
  };
  // The square is 2000 twips wide, so at x -2001 its right edge lies at -1. In the last row the
  // scroll rectangle puts the shown part at 13500 - 2000 = 11500, beyond 11001, where an earlier
  // row is already culled.
  const Case cases[] = {
      {scaled(1.0f, 5000, 5000), std::nullopt, true},
      {scaled(1.0f, 10000, 7000), std::nullopt, true},  // overlapping the view's corner
      {scaled(1.0f, 11001, 0), std::nullopt, false},    // right of the view
      {scaled(1.0f, -2001, 0), std::nullopt, false},    // left of it
      {scaled(1.0f, 0, 8001), std::nullopt, false},     // below it
      {scaled(0.0f, 5000, 5000), std::nullopt, true},   // a point still inside
      // The scroll rectangle moves the object's bounds: shown at x 12000 - 2000 = 10000.
      {scaled(1.0f, 12000, 0), rect(2000, 3000, 0, 1000), true},
      {scaled(1.0f, 13500, 0), rect(2000, 3000, 0, 1000), false},
  };
  for (const Case& c : cases) {
    test::RenderFixture fresh;
    fx.run([&](DisplayContext& ctx) {
      fresh.library.library_for_movie_mut(fx.avm1_movie);
      const DisplayObject shape = graphic::from_swf_tag(ctx.mc, square(), fx.avm1_movie);
      d::replace_at_depth(ctx, ctx.stage, shape, 1);
      shape.write(ctx.mc).base.matrix = c.matrix;
      shape.write(ctx.mc).base.scroll_rect = c.scroll_rect;
      fresh.draw(shape);
      EXPECT_EQ(!fresh.commands.empty(), c.drawn) << c.matrix.tx.value << ", " << c.matrix.ty.value;
      // Commands from the first draw are kept, so this second draw matters for the culled rows,
      // whose list is still empty at this point.
      fresh.context.offscreen = true;
      fresh.draw(shape);
      EXPECT_FALSE(fresh.commands.empty()) << "offscreen nothing is culled";
    });
  }
}

TEST_F(GraphicTest, ADrawingReplacesTheDefinition) {
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject shape = placed(ctx);
    Drawing* drawing = graphic::as_drawing(ctx.mc, shape);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(graphic::as_drawing(ctx.mc, shape), drawing) << "made once";
    // A width of 40 twips reaches 20 to either side of the path. The engine bounds of the line
    // from 4000 to 5000 thus become 3980 to 5020 by -20 to 20, while the script edges leave the
    // stroke out.
    drawing->set_line_style(swf::LineStyle{swf::Twips(40), swf::ColorFill{}, 0, {}});
    drawing->push_command(render::MoveTo{pt(4000, 0)});
    drawing->push_command(render::LineTo{pt(5000, 0)});
    EXPECT_EQ(d::bounds_with_transform(shape, render::Matrix::identity(), BoundsMode::Engine),
              rect(3980, 5020, -20, 20));
    EXPECT_EQ(d::bounds_with_transform(shape, render::Matrix::identity(), BoundsMode::ScriptEdges),
              rect(4000, 5000, 0, 0));
    render.draw(shape);
    ASSERT_EQ(render.backend.shapes().size(), 1u);
    EXPECT_EQ(render.backend.shapes()[0].paths.paths.size(), 1u) << "the stroke, not the square";
    // The point is 10 twips off the line, within the stroke's half width of 20.
    EXPECT_TRUE(d::hit_test_shape(shape, pt(4500, 10), 0));
    EXPECT_FALSE(d::hit_test_shape(shape, pt(1000, 1000), 0)) << "the definition's square no longer counts";

    // A copy gets its own drawing.
    const DisplayObject copy = d::instantiate_copy(ctx.mc, shape);
    // Clearing the copy's drawing would empty the original's too if the copy merely shared it.
    graphic::as_drawing(ctx.mc, copy)->clear();
    EXPECT_FALSE(shape.get().graphic->drawing->is_empty());
  });
}

TEST_F(GraphicTest, HitTestsTheShapeUnderItsStageMatrix) {
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject shape = placed(ctx);
    shape.write(ctx.mc).base.matrix = scaled(2.0f, 1000, 0);
    struct Case {
      swf::Point point;
      std::uint8_t options;
      bool visible;
      bool hit;
    };
    // Scaled by 2 and moved by 1000, the square covers x 1000 to 5000 and y 0 to 4000. Taken back
    // into the shape's space, x 3000 is (3000 - 1000) / 2 = 1000, inside; 900 gives -50 and 5100
    // gives 2050, both outside. The last two rows show that an invisible shape is still hit unless
    // skip_invisible is passed.
    const Case cases[] = {
        {pt(3000, 2000), 0, true, true},  {pt(900, 2000), 0, true, false},  // left of the square
        {pt(5100, 2000), 0, true, false}, {pt(3000, 2000), hit_test_options::skip_invisible, false, false},
        {pt(3000, 2000), 0, false, true},
    };
    for (const Case& c : cases) {
      shape.write(ctx.mc).base.set(display_flags::visible, c.visible);
      EXPECT_EQ(d::hit_test_shape(shape, c.point, c.options), c.hit) << c.point.x.value;
    }
    // Scaled to zero width, nothing hits, not even its remaining edge.
    shape.write(ctx.mc).base.matrix = render::Matrix{0, 0, 0, 1, swf::Twips(1000), swf::Twips(0)};
    EXPECT_FALSE(d::hit_test_shape(shape, pt(1000, 1000), 0));
  });
}

TEST_F(GraphicTest, AShapeMadeByScriptDrawsOnlyWhatIsDrawnIntoIt) {
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject shape = graphic::empty(ctx.mc, fx.avm2_movie);
    EXPECT_EQ(shape.get().character_id, 0);
    EXPECT_EQ(d::bounds_with_transform(shape, render::Matrix::identity(), BoundsMode::Engine),
              render::invalid_rectangle());
    // With culling off, the empty command list below can't be put down to the shape's invalid
    // bounds.
    render.context.offscreen = true;
    render.draw(shape);
    EXPECT_TRUE(render.commands.empty());
    EXPECT_TRUE(render.backend.shapes().empty());
    Drawing* drawing = graphic::as_drawing(ctx.mc, shape);
    drawing->start_fill(swf::ColorFill{swf::Color{0, 0, 255, 255}});
    // No MoveTo comes first, so the line starts from the drawing's initial point. The same object
    // that drew nothing before now yields a command.
    drawing->push_command(render::LineTo{pt(100, 100)});
    render.draw(shape);
    EXPECT_EQ(render.commands.commands().size(), 1u);
  });
}

}  // namespace
}  // namespace kestrune
