/*
 * Checks how bounds, matrices, hit tests and paths are worked out over small trees of display
 * objects. The tests place named objects under the stage or each other, write matrices, bounds and
 * flags straight into them, and read the results from the display_object functions. Coordinates
 * are twips, 20 to a pixel, and the expected values are exact. The final test instead compares
 * local_to_global_matrix, through three levels of parents, with a reference product written out
 * here. The fixture gives every test a fresh arena, so no tree carries over.
 */
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>

#include "core/display_object/display_object.hpp"
#include "render/numeric.hpp"
#include "display_fixture.hpp"

namespace kestrune {
namespace geometry_test {

using test::named;
namespace d = display_object;

// The arguments go by axis, both x values and then both y values, not by corner.
swf::Rectangle rect(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
  return {swf::Twips(x0), swf::Twips(x1), swf::Twips(y0), swf::Twips(y1)};
}

struct GeometryTest : ::testing::Test {
  test::DisplayArena fx;
};

TEST_F(GeometryTest, AScrollRectGivesTheBoundsWhateverTheChildrenCover) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "c");
    const auto big = named(ctx, DisplayObjectKind::Graphic, fx.avm2_movie, "g");
    big.write(ctx.mc).own_bounds = rect(-5000, 9000, -5000, 9000);
    d::insert_at_index(ctx, clip, big, 0);
    // The result has the rectangle's size with its origin moved to 0: 2300 - 300 = 2000 wide and
    // 1100 - 100 = 1000 high. The child, larger on every side, adds nothing.
    clip.write(ctx.mc).base.scroll_rect = rect(300, 2300, 100, 1100);
    EXPECT_EQ(d::bounds_with_transform(clip, render::Matrix::identity(), BoundsMode::Script), rect(0, 2000, 0, 1000));
  });
}

TEST_F(GeometryTest, ChildrenUniteUnderTheirMatricesHiddenOnesIncluded) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "c");
    const auto a = named(ctx, DisplayObjectKind::Graphic, fx.avm1_movie, "a");
    const auto b = named(ctx, DisplayObjectKind::Graphic, fx.avm1_movie, "b");
    a.write(ctx.mc).own_bounds = rect(0, 100, 0, 100);
    b.write(ctx.mc).own_bounds = rect(0, 100, 0, 100);
    // Doubled and moved by 500, b covers 500 to 700 across and 0 to 200 down. United with a's 0 to
    // 100 this gives 0 to 700 and 0 to 200. Were hidden objects left out, the result would be a's
    // box alone.
    b.write(ctx.mc).base.matrix = render::Matrix{2, 0, 0, 2, swf::Twips(500), swf::Twips(0)};
    b.write(ctx.mc).base.set(display_flags::visible, false);
    d::replace_at_depth(ctx, clip, a, 1);
    d::replace_at_depth(ctx, clip, b, 2);
    EXPECT_EQ(d::bounds_with_transform(clip, render::Matrix::identity(), BoundsMode::Engine), rect(0, 700, 0, 200));
  });
}

TEST_F(GeometryTest, TinyScalesHaveNoInverse) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "c");
    d::replace_at_depth(ctx, ctx.stage, clip, 0);
    // The determinant is about 1e-8: not zero, yet small enough to be taken as having no inverse,
    // so callers must handle an empty result.
    clip.write(ctx.mc).base.matrix = render::Matrix{1e-4f, 0, 0, 1e-4f, {}, {}};
    EXPECT_FALSE(d::global_to_local(clip, {swf::Twips(10), swf::Twips(10)}));
    clip.write(ctx.mc).base.matrix = render::Matrix{2, 0, 0, 2, swf::Twips(100), swf::Twips(0)};
    // The inverse undoes the translation and then the scale: (300 - 100) / 2 = 100 and 40 / 2 =
    // 20.
    const auto local = d::global_to_local(clip, {swf::Twips(300), swf::Twips(40)});
    ASSERT_TRUE(local);
    EXPECT_EQ(*local, (swf::Point{swf::Twips(100), swf::Twips(20)}));
  });
}

TEST_F(GeometryTest, TheMouseGoesThroughWholeDevicePixels) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "c");
    d::replace_at_depth(ctx, ctx.stage, clip, 0);
    ctx.mouse_x = swf::Twips(7);   // device twip R(10.5) = 10, device pixel R(0.5) = 0
    ctx.mouse_y = swf::Twips(30);  // device twip 45, pixel R(2.25) = 2
    // R in the comments above rounds ties to even, so 10.5 gives 10 and 0.5 gives 0. The way back
    // uses 1.5 / 20 = 0.075 device pixels per twip. As the position is snapped to a whole pixel in
    // between, a mouse at 30 comes back as 27, not 30.
    const render::Matrix stage_matrix{1.5f, 0, 0, 1.5f, {}, {}};
    const auto local = d::mouse_to_local(ctx, clip, stage_matrix);
    EXPECT_EQ(local.x.value, 0);
    EXPECT_EQ(local.y.value, 27);  // pixel 2 back through 0.075: 26.67 twips
  });
}

TEST_F(GeometryTest, HitTests) {
  fx.run([&](DisplayContext& ctx) {
    const auto a = named(ctx, DisplayObjectKind::Graphic, fx.avm1_movie, "a");
    const auto b = named(ctx, DisplayObjectKind::Graphic, fx.avm1_movie, "b");
    a.write(ctx.mc).own_bounds = rect(0, 100, 0, 100);
    b.write(ctx.mc).own_bounds = rect(100, 200, 100, 200);
    EXPECT_TRUE(d::hit_test_object(a, b)) << "shared edges hit";
    // One twip is enough to part the boxes, which had met at the corner (100, 100).
    b.write(ctx.mc).base.matrix.tx = swf::Twips(1);
    EXPECT_FALSE(d::hit_test_object(a, b));

    // An empty B misses even an A reaching the invalid marker's edges.
    const auto huge = named(ctx, DisplayObjectKind::Graphic, fx.avm1_movie, "huge");
    huge.write(ctx.mc).own_bounds = rect(0, render::INVALID_TWIPS, 0, render::INVALID_TWIPS);
    const auto empty = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "empty");
    EXPECT_FALSE(d::hit_test_object(huge, empty));
    EXPECT_FALSE(d::hit_test_object(empty, huge));

    // The point lies on the corner of the box, and edges count as inside.
    EXPECT_TRUE(d::hit_test_bounds(a, {swf::Twips(100), swf::Twips(0)}, 0));
    a.write(ctx.mc).base.set(display_flags::visible, false);
    EXPECT_TRUE(d::hit_test_bounds(a, {swf::Twips(50), swf::Twips(50)}, 0));
    // Visibility matters only when the caller passes the option; the same point on the same hidden
    // object hits without it.
    EXPECT_FALSE(d::hit_test_bounds(a, {swf::Twips(50), swf::Twips(50)}, hit_test_options::skip_invisible));
  });
}

TEST_F(GeometryTest, PathsAndRoots) {
  fx.run([&](DisplayContext& ctx) {
    // The name is empty on purpose: the first part of the path, _level0, comes from the depth on
    // the stage.
    const auto level0 = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "");
    d::replace_at_depth(ctx, ctx.stage, level0, 0);
    const auto a = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "a");
    const auto b = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "b");
    d::replace_at_depth(ctx, level0, a, 1);
    d::replace_at_depth(ctx, a, b, 1);
    EXPECT_EQ(d::path(a), wstr::WStr::from_latin1("_level0.a"));
    EXPECT_EQ(d::path(b), wstr::WStr::from_latin1("_level0.a.b"));
    EXPECT_EQ(d::avm1_root(b), level0);
    // A locked root ends the upward search early, so b's root is now a and no longer level0.
    a.write(ctx.mc).base.set(display_flags::lock_root, true);
    EXPECT_EQ(d::avm1_root(b), a);
    EXPECT_FALSE(d::avm1_parent(level0));

    const auto as3 = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "as3");
    const auto inside = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "inside");
    // The parent belongs to an AVM2 movie, and the search for an AVM1 root does not cross into it,
    // so the clip is its own root.
    d::insert_at_index(ctx, as3, inside, 0);
    EXPECT_EQ(d::avm1_root(inside), inside);
  });
}

TEST_F(GeometryTest, TranslationSumsWrapInsteadOfOverflowing) {
  fx.run([&](DisplayContext& ctx) {
    const auto outer = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "o");
    const auto inner = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "i");
    d::replace_at_depth(ctx, ctx.stage, outer, 0);
    d::replace_at_depth(ctx, outer, inner, 0);
    outer.write(ctx.mc).base.matrix.tx = swf::Twips(INT32_MAX);
    inner.write(ctx.mc).base.matrix.tx = swf::Twips(INT32_MAX);
    // The scroll offset is the negated x_min, and negating INT32_MIN wraps back to INT32_MIN. The
    // sum then goes to -1 with inner's translation and to INT32_MAX - 1 with outer's.
    inner.write(ctx.mc).base.scroll_rect = rect(INT32_MIN, 0, 0, 10);
    // Runs clean under the undefined-behaviour sanitizer.
    const auto m = d::local_to_global_matrix(inner);
    // INT32_MIN (the wrapped scroll offset) + INT32_MAX, then + INT32_MAX again.
    EXPECT_EQ(m.tx.value, INT32_MAX - 1);
    (void)d::bounds_with_transform(outer, render::Matrix::identity(), BoundsMode::Script);
  });
}

// The product as the general arithmetic gives it: f32 products, the
// translation rounded to twips and added with wrap-around.
render::Matrix general_product(const render::Matrix& l, const render::Matrix& r) {
  // `r` is applied first and `l` after it, so in a chain the parent stands on the left.
  render::Matrix out;
  out.a = l.a * r.a + l.c * r.b;
  out.b = l.b * r.a + l.d * r.b;
  out.c = l.a * r.c + l.c * r.d;
  out.d = l.b * r.c + l.d * r.d;
  // The translation of `r` passes through a float, which holds whole numbers exactly only up to
  // 2^24: 16777217 comes out as 16777216 even when `l` is the identity. The translation of `l` is
  // added afterwards as an integer and loses nothing. A shorter way must keep this loss as well.
  const float tx = l.a * static_cast<float>(r.tx.value) + l.c * static_cast<float>(r.ty.value);
  const float ty = l.b * static_cast<float>(r.tx.value) + l.d * static_cast<float>(r.ty.value);
  out.tx = render::wrapping_add(render::round_to_twips(tx), l.tx);
  out.ty = render::wrapping_add(render::round_to_twips(ty), l.ty);
  return out;
}

// Bit for bit, so that NaN and the sign of a zero count.
void expect_same_bits(const render::Matrix& got, const render::Matrix& want, const std::string& what) {
  const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
  EXPECT_EQ(bits(got.a), bits(want.a)) << what;
  EXPECT_EQ(bits(got.b), bits(want.b)) << what;
  EXPECT_EQ(bits(got.c), bits(want.c)) << what;
  EXPECT_EQ(bits(got.d), bits(want.d)) << what;
  EXPECT_EQ(got.tx.value, want.tx.value) << what;
  EXPECT_EQ(got.ty.value, want.ty.value) << what;
}

// Most parents only translate and most objects have no scroll rectangle:
// the products with them take a shorter way, which must give what the
// general arithmetic gives, whatever the child's matrix holds.
TEST_F(GeometryTest, ProductsWithTranslationsMatchTheGeneralArithmetic) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto m = [](float a, float b, float c, float d, std::int32_t tx, std::int32_t ty) {
    render::Matrix out;
    out.a = a;
    out.b = b;
    out.c = c;
    out.d = d;
    out.tx = swf::Twips(tx);
    out.ty = swf::Twips(ty);
    return out;
  };
  // Values chosen so that simply copying a child's scale would show. In the fourth entry `a`
  // leaves the child's own product as 2 * 1 + 1 * 0 = 2, and the next product makes it 1 * 2 + 0 *
  // inf, which is NaN. In the fifth it is still -0 after its own product, and then 1 * -0 + 0 * 1
  // gives +0.
  const render::Matrix children[] = {
      m(1, 0, 0, 1, 201, -1),
      m(-0.0f, -0.0f, 0.0f, -0.0f, 5, 7),
      m(2, inf, -inf, 0.5f, 0, 0),
      m(2, inf, 1, 0.5f, 0, 0),  // NaN only from the parent's product by 0
      m(-0.0f, 1, -1, 1, 0, 0),  // a negative zero that the parent's product makes positive
      m(nan, 1, 1, nan, 3, 3),
      m(0.3f, 0.1f, -0.2f, 1.7f, (1 << 24) + 1, -(1 << 24) - 3),
      m(1, 0, 0, 1, INT32_MAX, INT32_MIN),
      m(1, 0, 0, 1, INT32_MAX - 64, 123456789),
  };
  const render::Matrix parents[] = {
      render::Matrix::identity(), m(1, 0, 0, 1, 400, -20), m(1, 0, 0, 1, INT32_MAX, INT32_MIN),
      m(1, -0.0f, 0, 1, 10, 10),  // a negative zero: not a plain translation
      m(2, 0, 0, 2, 40, 40),
  };
  // Three levels, so that what one parent's product leaves is what the
  // next one starts from.
  fx.run([&](DisplayContext& ctx) {
    const auto top = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "t");
    const auto outer = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "o");
    const auto inner = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "i");
    d::replace_at_depth(ctx, ctx.stage, top, 0);
    d::replace_at_depth(ctx, top, outer, 0);
    d::replace_at_depth(ctx, outer, inner, 0);
    const render::Matrix identity = render::Matrix::identity();
    // Every pairing of grandparent and parent is tried with every child: 5 * 5 * 9 = 225 products
    // on the same three objects.
    for (std::size_t g = 0; g < std::size(parents); ++g) {
      for (std::size_t p = 0; p < std::size(parents); ++p) {
        for (std::size_t c = 0; c < std::size(children); ++c) {
          top.write(ctx.mc).base.matrix = parents[g];
          outer.write(ctx.mc).base.matrix = parents[p];
          inner.write(ctx.mc).base.matrix = children[c];
          // No scroll rectangles: the identity for every offset.
          const render::Matrix own = general_product(children[c], identity);
          // Built from the child outwards, one product per step. The grouping matters, because
          // each step rounds the translation and floating-point products are not associative. The
          // products with the identity must stay too: they can change the sign of a zero or turn
          // an infinity into NaN.
          const render::Matrix in_outer = general_product(parents[p], general_product(identity, own));
          const render::Matrix want = general_product(parents[g], general_product(identity, in_outer));
          expect_same_bits(d::local_to_global_matrix(inner), want,
                           "grandparent " + std::to_string(g) + ", parent " + std::to_string(p) + ", child " +
                               std::to_string(c));
        }
      }
    }
  });
}

}  // namespace
}  // namespace kestrune
