// The frame's walk over hand-built trees: clip-depth masks, scripted masks,
// scroll rectangles, blend layers, bitmap caches and opaque backgrounds, each
// compared with its golden command list.
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "tree_fixture.hpp"

namespace kestrune {
namespace {

namespace d = display_object;

struct RenderTreeTest : ::testing::Test {
  test::DisplayArena fx;
  // Keeps its state between draw calls within one test, including the backend's textures. Its
  // cache_entries list holds the textures refreshed by the latest draw only, so an empty list
  // after a draw means nothing had to be redrawn into a texture.
  test::TreeRender render;
};

// The mask at depth 1 has clip depth 5. The child at 5 tests the inclusive end of that range, and
// the child at 6 is the first one outside it, so the mask has to be closed before that child is
// drawn.
TEST_F(RenderTreeTest, AClipDepthMaskCoversTheDepthsUpToItsClipDepth) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    t.place(ctx.stage, t.box(0, 0, 400, 400), 1, 5);
    t.place(ctx.stage, t.box(0, 0, 100, 100), 2);
    t.place(ctx.stage, t.box(0, 0, 200, 200), 5);
    t.place(ctx.stage, t.box(0, 0, 300, 300), 6);
    test::expect_golden("clip_depth_mask", render.draw(ctx, ctx.stage));
  });
}

// The masks cover depths up to 10 and up to 5, and the child at 3 lies inside both. The next child
// is at 11, past both ends, so two masks must be closed at that one step, the later one first.
TEST_F(RenderTreeTest, NestedClipDepthMasksCloseInnerFirstBeforeADeeperChild) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    t.place(ctx.stage, t.box(0, 0, 400, 400), 1, 10);
    t.place(ctx.stage, t.box(0, 0, 300, 300), 2, 5);
    t.place(ctx.stage, t.box(0, 0, 100, 100), 3);
    t.place(ctx.stage, t.box(0, 0, 200, 200), 11);
    test::expect_golden("nested_clip_depth_masks", render.draw(ctx, ctx.stage));
  });
}

TEST_F(RenderTreeTest, AnInvisibleChildIsDrawnOnlyAsPartOfAMask) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject mask = t.place(ctx.stage, t.clip(), 1, 3);
    // The mask clip holds one visible and one invisible box, and both shape the mask. The clip at
    // depth 2 holds an invisible box as ordinary content, and that box must leave no trace in the
    // commands.
    t.place(mask, t.box(0, 0, 100, 100), 1);
    t.place(mask, t.box(0, 0, 200, 200), 2).write(ctx.mc).base.set(display_flags::visible, false);
    const DisplayObject plain = t.place(ctx.stage, t.clip(), 2);
    t.place(plain, t.box(0, 0, 300, 300), 1).write(ctx.mc).base.set(display_flags::visible, false);
    test::expect_golden("invisible_in_mask", render.draw(ctx, ctx.stage));
  });
}

TEST_F(RenderTreeTest, AnEmptyClipWithAClipDepthIsNoMask) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    t.place(ctx.stage, t.clip(), 1, 5);
    t.place(ctx.stage, t.box(0, 0, 100, 100), 2);
    const std::string text = render.draw(ctx, ctx.stage);
    // Searches for the bare word so that any mask marker fails the check, not only PushMask.
    EXPECT_EQ(text.find("Mask"), std::string::npos) << text;
    test::expect_golden("empty_clip_no_mask", text);
    // A drawing, even an empty one, makes it a mask.
    const DisplayObject with_drawing = t.place(ctx.stage, t.clip(), 1, 5);
    // Called for its side effect: it gives the clip a drawing, and nothing is drawn into it.
    movie_clip::drawing_for_edit(ctx.mc, with_drawing);
    EXPECT_NE(render.draw(ctx, ctx.stage).find("PushMask"), std::string::npos);
  });
}

// The masker is a clip whose own child has a masker too. While the outer mask is being built, the
// inner relation must not open a second mask, so the output has a single PushMask.
TEST_F(RenderTreeTest, AScriptMaskerWhoseChildHasAMaskerGivesOnePairOfMarkers) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject maskee = t.place(ctx.stage, t.box(0, 0, 500, 500), 1);
    const DisplayObject masker = t.place(ctx.stage, t.clip(), 2);
    const DisplayObject inner = t.place(masker, t.box(0, 0, 100, 100), 1);
    const DisplayObject inner_masker = t.place(masker, t.box(50, 50, 80, 80), 2);
    t.move(masker, 40, 60);
    // Each relation is written from both sides, the masked object naming its masker and the masker
    // naming its maskee.
    d::set_masker(ctx.mc, maskee, masker, true);
    d::set_maskee(ctx.mc, masker, maskee, true);
    d::set_masker(ctx.mc, inner, inner_masker, true);
    d::set_maskee(ctx.mc, inner_masker, inner, true);
    const std::string text = render.draw(ctx, ctx.stage);
    test::expect_golden("nested_maskers", text);
    std::size_t pushes = 0;
    // The search restarts one character after each hit, so every occurrence is counted once and
    // the loop ends at npos.
    for (std::size_t at = text.find("PushMask"); at != std::string::npos; at = text.find("PushMask", at + 1)) ++pushes;
    EXPECT_EQ(pushes, 1u);
  });
}

TEST_F(RenderTreeTest, CachedMaskerAndMaskeeMakeAnAlphaMask) {
  // The tests here that call set_cache_as_bitmap switch this on first, because a cached object is
  // drawn into an offscreen texture.
  render.backend.offscreen_supported = true;
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject maskee = t.place(ctx.stage, t.box(0, 0, 400, 400), 1);
    const DisplayObject masker = t.place(ctx.stage, t.box(0, 0, 200, 200, {0, 0, 0, 255}), 2);
    t.move(masker, 100, 0);
    // Both objects need a cache for the masker's alpha to be used; in the previous test, where
    // neither is cached, the mask is made with PushMask markers. Two cache entries after the draw
    // show that each object got its own texture.
    d::set_cache_as_bitmap(ctx.mc, maskee, true);
    d::set_cache_as_bitmap(ctx.mc, masker, true);
    d::set_masker(ctx.mc, maskee, masker, true);
    d::set_maskee(ctx.mc, masker, maskee, true);
    test::expect_golden("alpha_mask", render.draw(ctx, ctx.stage));
    EXPECT_EQ(render.cache_entries.size(), 2u) << "the maskee's and the masker's textures";
  });
}

TEST_F(RenderTreeTest, AScrollRectShiftsTheContentAndClipsToItsSize) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject clip = t.place(ctx.stage, t.clip(), 1);
    t.place(clip, t.box(0, 0, 1000, 1000), 1);
    auto& base = clip.write(ctx.mc).base;
    // The rectangle runs from x 100 to 300 and y 0 to 400, a window of 200 by 400 twips whose left
    // edge cuts off the first 100 twips of the content.
    base.next_scroll_rect = {swf::Twips(100), swf::Twips(300), swf::Twips(0), swf::Twips(400)};
    // The rectangle is first stored as the next one and announced by this flag. It takes effect
    // during the draw, so scroll_rect is only checked afterwards.
    base.set(display_flags::has_scroll_rect, true);
    test::expect_golden("scroll_rect", render.draw(ctx, ctx.stage));
    ASSERT_TRUE(clip.get().base.scroll_rect) << "the walk puts the set rectangle in effect";
  });
}

TEST_F(RenderTreeTest, BlendModesLayerWhatTheObjectDraws) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject empty = t.place(ctx.stage, t.clip(), 1);
    empty.write(ctx.mc).base.blend_mode = DisplayBlendMode::Multiply;
    // This box and the one at depth 3 have the same size and position, so a difference between
    // their commands comes from the blend mode.
    const DisplayObject add = t.place(ctx.stage, t.box(0, 0, 100, 100), 2);
    add.write(ctx.mc).base.blend_mode = DisplayBlendMode::Add;
    const DisplayObject shader = t.place(ctx.stage, t.box(0, 0, 100, 100), 3);
    shader.write(ctx.mc).base.blend_mode = DisplayBlendMode::Shader;
    // Multiply draws nothing: no Blend; Add is SWF code 8; a Shader without a shader is Normal.
    test::expect_golden("blend_modes", render.draw(ctx, ctx.stage));
  });
}

// Tries both sides of the size limits. In a version 9 movie a width of 2879 pixels is still cached
// and 2880 is not; in version 10 a width of 8190 is cached and 8191 is not. The width of 2880
// appears under both versions to show that the version decides.
TEST_F(RenderTreeTest, TextureLimitsFollowTheMoviesVersion) {
  render.backend.offscreen_supported = true;
  struct Case {
    std::uint8_t version;
    std::int32_t width_px;
    bool cached;
  };
  const Case cases[] = {{9, 2879, true}, {9, 2880, false}, {10, 2880, true}, {10, 8190, true}, {10, 8191, false}};
  for (const Case& c : cases) {
    fx.run([&](DisplayContext& ctx) {
      test::TreeBuilder t{ctx, test::header_movie(c.version, false)};
      // Sizes are given in twips, so the pixel width is multiplied by 20; the height of 200 twips
      // is 10 pixels and stays far below the limits.
      const DisplayObject wide = t.place(ctx.stage, t.box(0, 0, c.width_px * 20, 200), 1);
      d::set_cache_as_bitmap(ctx.mc, wide, true);
      const std::string text = render.draw(ctx, ctx.stage);
      EXPECT_EQ(text.find("RenderBitmap") != std::string::npos, c.cached) << int(c.version) << " " << c.width_px;
      // Finding no RenderBitmap command is not enough: an object over the limit must not get a
      // texture either.
      EXPECT_EQ(render.cache_entries.size(), c.cached ? 1u : 0u);
    });
  }
}

TEST_F(RenderTreeTest, ACachedObjectMovedByTranslationKeepsItsTexture) {
  render.backend.offscreen_supported = true;
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject cached = t.place(ctx.stage, t.box(0, 0, 400, 200), 1);
    d::set_cache_as_bitmap(ctx.mc, cached, true);
    render.draw(ctx, ctx.stage);
    EXPECT_EQ(render.cache_entries.size(), 1u) << "first drawing refreshes";
    // The move changes only the translation. The texture holds the object independently of where
    // it is placed, so the next draw reuses it and refreshes nothing.
    t.move(cached, 300, 100);
    render.draw(ctx, ctx.stage);
    EXPECT_TRUE(render.cache_entries.empty()) << "translation reuses the texture";
    auto& base = cached.write(ctx.mc).base;
    // Written straight into the matrix and not through set_scale_x, so the draw itself has to
    // notice that the scale no longer matches the texture.
    base.matrix.a = 2.0f;
    test::expect_golden("cache_refreshed_on_scale", render.draw(ctx, ctx.stage));
    EXPECT_EQ(render.cache_entries.size(), 1u) << "a new scale refreshes";
  });
}

TEST_F(RenderTreeTest, AnIncrediblyLargeCachedObjectWarnsOnceAndIsDrawnDirectly) {
  render.backend.offscreen_supported = true;
  // Must exist before the draws, since it collects the warnings they write. It lives outside the
  // run so that its records can be counted afterwards.
  base::log::Capture capture("warn");
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    // The box is 1400000 by 200 twips, which the expected message reports as 70000 x 10 pixels.
    const DisplayObject huge = t.place(ctx.stage, t.box(0, 0, 70000 * 20, 200), 1);
    ::kestrune::display_object::set_name(ctx.mc, huge, wstr::WString::from_utf8_parts("huge"));
    d::set_cache_as_bitmap(ctx.mc, huge, true);
    // Three frames are drawn because the warning must not repeat. Each of them still has to show
    // the object as a plain shape, without a cache entry.
    for (int frame = 0; frame < 3; ++frame) {
      const std::string text = render.draw(ctx, ctx.stage);
      EXPECT_NE(text.find("RenderShape"), std::string::npos) << "drawn directly";
      EXPECT_TRUE(render.cache_entries.empty());
    }
  });
  std::size_t warnings = 0;
  // The comparison gives 0 or 1 and is added to the count, so only records with exactly this text
  // are counted and other warnings do not disturb the result.
  for (const auto& record : capture.records())
    warnings += record.message == "Skipping cacheAsBitmap for incredibly large object Some(\"huge\") (70000 x 10)";
  EXPECT_EQ(warnings, 1u);
}

// Places the same box twice, each with an opaque background, and caches only the second. The
// uncached one gets its background as a rectangle, while the cached one has it as the colour its
// texture is cleared to.
TEST_F(RenderTreeTest, AnOpaqueBackgroundIsARectOrTheCachesClearColour) {
  render.backend.offscreen_supported = true;
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject direct = t.place(ctx.stage, t.box(0, 0, 100, 100), 1);
    d::set_opaque_background(ctx.mc, direct, swf::Color{0, 255, 0, 255});
    const DisplayObject cached = t.place(ctx.stage, t.box(0, 0, 100, 100), 2);
    d::set_opaque_background(ctx.mc, cached, swf::Color{0, 0, 255, 255});
    d::set_cache_as_bitmap(ctx.mc, cached, true);
    test::expect_golden("opaque_background", render.draw(ctx, ctx.stage));
    // An assertion and not an expectation, because the next line reads the first entry and must
    // not be reached if the list is empty.
    ASSERT_EQ(render.cache_entries.size(), 1u);
    EXPECT_EQ(render.cache_entries[0].clear, (swf::Color{0, 0, 255, 255}));
  });
}

TEST_F(RenderTreeTest, TheWalkStopsAtTheNestingLimit) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    DisplayObject parent = ctx.stage;
    // Each clip becomes the parent of the next, so the box ends up below 300 nested clips, deeper
    // than the limit.
    for (int level = 0; level < 300; ++level) parent = t.place(parent, t.clip(), 1);
    t.place(parent, t.box(0, 0, 100, 100), 1);
    EXPECT_EQ(render.draw(ctx, ctx.stage), "") << "the box lies deeper than the walk goes";
    // The walk gives up partway down, so this checks that the early stop still pops what was
    // pushed and leaves just the bottom entry.
    EXPECT_EQ(render.transforms.depth(), 1u) << "every push was popped";
  });
}

}  // namespace
}  // namespace kestrune

namespace kestrune {
namespace {

// Ten by ten pixels of opaque white.
render::Bitmap white_square() {
  // Four bytes per pixel make 10 * 10 * 4 = 400 bytes, and 255 in each of them gives white with
  // full alpha.
  return render::Bitmap::make(10, 10, render::BitmapFormat::Rgba, std::vector<std::uint8_t>(400, 255));
}

TEST_F(RenderTreeTest, BitmapsOffTheStageAreCulledUnlessDrawnOffscreen) {
  struct Case {
    std::int32_t x;  // twips; the bitmap is 200 twips wide
    bool drawn;
  };
  // At -200 the right edge is exactly 0 and at 11000 the left edge lies exactly on the stage's
  // right border. Touching counts as visible, so one twip further out on either side is the first
  // position that is culled.
  const Case cases[] = {{-201, false}, {-200, true}, {11000, true}, {11001, false}};
  for (const Case& c : cases) {
    fx.run([&](DisplayContext& ctx) {
      test::TreeBuilder t{ctx, fx.avm1_movie};
      const DisplayObject bitmap = t.place(ctx.stage, bitmap::make(ctx.mc, 1, white_square(), fx.avm1_movie), 1);
      t.move(bitmap, c.x, 0);
      EXPECT_EQ(render.draw(ctx, ctx.stage).find("RenderBitmap") != std::string::npos, c.drawn) << c.x;
    });
  }
}

TEST_F(RenderTreeTest, AScrollRectMovesTheBitmapsCullingBoundsByItsScaledOrigin) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject parent = t.place(ctx.stage, t.clip(), 1);
    const DisplayObject bitmap = t.place(parent, bitmap::make(ctx.mc, 1, white_square(), fx.avm1_movie), 1);
    auto& base = bitmap.write(ctx.mc).base;
    // The window is 200 by 200 twips with its origin at (100, 50); under the parent's scale of 2
    // that origin becomes (200, 100).
    base.next_scroll_rect = {swf::Twips(100), swf::Twips(300), swf::Twips(50), swf::Twips(250)};
    base.set(display_flags::has_scroll_rect, true);
    // Under 2x the 200-twip scroll box spans 400 twips, moved by (-200, -100):
    // at 0 it spans -200..200; at -200 it ends at 0 and still touches the
    // stage; at -201 it ends at -1 (unshifted it would still reach 199).
    parent.write(ctx.mc).base.matrix = render::Matrix{2.0f, 0.0f, 0.0f, 2.0f, swf::Twips(0), swf::Twips(0)};
    const std::string at_origin = render.draw(ctx, ctx.stage);
    EXPECT_NE(at_origin.find("RenderBitmap"), std::string::npos) << at_origin;
    parent.write(ctx.mc).base.matrix.tx = swf::Twips(-200);
    EXPECT_NE(render.draw(ctx, ctx.stage).find("RenderBitmap"), std::string::npos) << "ends at 0: touches";
    // Here it matters that the origin is scaled as well. Shifted by the unscaled 100, the box
    // would run from -301 to 99 and still be drawn; shifted by 200 it ends at -1.
    parent.write(ctx.mc).base.matrix.tx = swf::Twips(-201);
    EXPECT_EQ(render.draw(ctx, ctx.stage).find("RenderBitmap"), std::string::npos);
  });
}

TEST_F(RenderTreeTest, ACachedBitmapIsNotDrawnWhileMasksNest) {
  render::CommandList commands;
  render::TransformStack transforms;
  transforms.push(render::Transform{render::Matrix::translate(swf::Twips(40), swf::Twips(60)), {}, std::nullopt});
  const render::BitmapHandle handle = render.backend.create_empty_texture(4, 4).value();
  // The offset is added to the translation on the stack: 40 + 20 gives 60 and 60 - 20 gives 40,
  // the last two numbers of the expected matrix.
  d::draw_bitmap_cache(handle, {}, std::nullopt, swf::Twips(20), swf::Twips(-20), commands, transforms);
  commands.push_mask();
  // The second push nests inside the first. It adds no marker of its own to the dump, and the
  // bitmap drawn after it is dropped.
  commands.push_mask();
  d::draw_bitmap_cache(handle, {}, std::nullopt, swf::Twips(0), swf::Twips(0), commands, transforms);
  EXPECT_EQ(render::testing::dump_command_list(commands),
            "RenderBitmap Bitmap#1 matrix(1 0 0 1 60 40) cxform(256 256 256 256 0 0 0 0) smoothing=true snapping=0\n"
            "PushMask\n");
  // One reference is the local handle and the other belongs to the first draw, which was recorded.
  EXPECT_EQ(handle.use_count(), 2) << "the dropped draw holds no reference";
}

}  // namespace
}  // namespace kestrune
