/*
 * Checks how a pixel store keeps its CPU words and its texture in step, using a recording backend.
 * A store is Clean, holds one CPU-modified region or waits for a GPU result, and the tests move it
 * between these states, then look at the state, the pixels and what the backend recorded.
 * bitmap_handle takes CPU changes up to the texture, while a read-back brings a GPU result down
 * before a pixel operation that touches it. Further tests cover failures, disposal, size limits,
 * collection and rendering. Work runs inside fx.run, and the arena and backend live on between
 * runs of one test.
 */
#include "core/bitmap/bitmap_data.hpp"

#include <gtest/gtest.h>

#include "base/log.hpp"
#include "bitmap_fixture.hpp"
#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"
#include "render/transform.hpp"

namespace kestrune {
namespace {

namespace ops = bitmap::operations;
using render::PixelRegion;
using render::testing::RecordedBitmapHandle;
using render::testing::RecordedSyncHandle;
using test::BitmapFixture;

struct BitmapDataTest : ::testing::Test {
  // Made anew for each test, so texture numbers such as Bitmap#1 and the recorded updates and sync
  // counts start afresh.
  BitmapFixture fx;
};

TEST_F(BitmapDataTest, CpuWritesGrowOneRegionAndInvalidateTheShowingBitmapsOnce) {
  fx.run([&](BitmapContext& cx, test::BitmapRoot&) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 10, 10, true, 0);
    const DisplayObject shown = fx.show(cx.mc, data);
    // Cleared by hand, so that finding the flag set after the next write shows that the write set
    // it.
    shown.write(cx.mc).base.set(display_flags::cache_invalidated, false);

    ops::set_pixel32(cx, data, 0, 0, 0xFFFFFFFF);
    EXPECT_TRUE(shown.get().base.has(display_flags::cache_invalidated)) << "Clean to CpuModified invalidates";
    shown.write(cx.mc).base.set(display_flags::cache_invalidated, false);
    // The store is already CpuModified, so this write just widens the region: {0, 0, 1, 1} joined
    // with {9, 9, 10, 10} gives {0, 0, 10, 10}, a bounding box that also covers pixels nobody
    // wrote.
    ops::set_pixel32(cx, data, 9, 9, 0xFFFFFFFF);
    EXPECT_FALSE(shown.get().base.has(display_flags::cache_invalidated)) << "a second write does not";
    EXPECT_EQ(test::cpu_region(data), (PixelRegion{0, 0, 10, 10}));

    // The texture is registered once, then only the dirty region goes up.
    ASSERT_TRUE(data.bitmap_handle(cx.renderer));
    EXPECT_TRUE(test::is_clean(data));
    // Regions are half-open, so the single pixel (3, 4) is {3, 4, 4, 5}. The registration above
    // does not count as an update, which leaves this as the one entry in the list.
    ops::set_pixel32(cx, data, 3, 4, 0xFF00FF00);
    ASSERT_TRUE(data.bitmap_handle(cx.renderer));
    EXPECT_EQ(fx.backend.texture_updates(), (std::vector<PixelRegion>{{3, 4, 4, 5}}));
    EXPECT_TRUE(test::is_clean(data));
    auto texture = *data.bitmap_handle(cx.renderer);
    EXPECT_EQ(static_cast<RecordedBitmapHandle&>(*texture).pixel(3, 4), bitmap::pack(0, 255, 0, 255));

    // A GPU write invalidates every time.
    test::gpu_write(cx, data, {0, 0, 1, 1}, 0, fx.backend);
    EXPECT_TRUE(shown.get().base.has(display_flags::cache_invalidated));
  });
}

TEST_F(BitmapDataTest, ReadersWaitForTheGpuOnlyWhenTheyTouchItsRegion) {
  fx.run([&](BitmapContext& cx, test::BitmapRoot&) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 12, 12, true, 0xFF0000FF);
    test::gpu_write(cx, data, {6, 6, 10, 10}, bitmap::pack(0, 255, 0, 255), fx.backend);

    // A read tests the pixel's own region: (4, 4) is {4, 4, 5, 5} and stops short of 6, while (5,
    // 5) is {5, 5, 6, 6} and meets the GPU region at the corner (6, 6). Touching is enough, so
    // that read waits although the GPU did not paint its pixel. The order matters too: the first
    // read that synchronises leaves the store Clean, and a later one has nothing to wait for.
    EXPECT_EQ(ops::get_pixel32(cx, data, 4, 4), 0xFF0000FFu);
    EXPECT_EQ(fx.backend.resolved_sync_handles(), 0u) << "(4, 4) does not touch the GPU region";
    EXPECT_EQ(ops::get_pixel32(cx, data, 5, 5), 0xFF0000FFu) << "outside the region: the CPU word stands";
    EXPECT_EQ(fx.backend.resolved_sync_handles(), 1u) << "(5, 5) shares a corner with it";
    EXPECT_TRUE(test::is_clean(data));
    EXPECT_EQ(ops::get_pixel32(cx, data, 7, 7), 0xFF00FF00u) << "the GPU's pixels came back";
  });
}

TEST_F(BitmapDataTest, APixelWriterReadsAPendingGpuResultBackFirst) {
  fx.run([&](BitmapContext& cx, test::BitmapRoot&) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 4, 4, true, 0xFF0000FF);
    test::gpu_write(cx, data, {0, 0, 4, 4}, bitmap::pack(0, 255, 0, 255), fx.backend);

    ops::set_pixel32(cx, data, 9, 9, 0xFFFFFFFF);
    EXPECT_EQ(fx.backend.resolved_sync_handles(), 0u) << "a write outside the store waits for nothing";
    // The GPU's pixels have to land first, because set_pixel replaces the colour but keeps the
    // alpha it finds in the store, and a later read-back would overwrite the new pixel. The
    // set_pixel32 below then finds no pending result.
    ops::set_pixel(cx, data, 1, 0, 0x0000FF);  // store order: red, over the GPU's alpha
    EXPECT_EQ(fx.backend.resolved_sync_handles(), 1u);
    ops::set_pixel32(cx, data, 2, 0, 0xFFFFFFFF);
    // {1, 0, 2, 1} and {2, 0, 3, 1} join to {1, 0, 3, 1}. The read-back adds nothing to the dirty
    // region, since the texture already holds those pixels.
    EXPECT_EQ(test::cpu_region(data), (PixelRegion{1, 0, 3, 1}));
    EXPECT_EQ(ops::get_vector(cx, data, {0, 0, 4, 1}),
              (std::vector<std::uint32_t>{0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFF00FF00}));
  });
}

TEST_F(BitmapDataTest, ReadBackHonoursTheStrideAndKeepsOpaqueStoresOpaque) {
  // The GPU region below is 3 pixels wide, 12 bytes a row, but with this alignment its rows start
  // 256 bytes apart. A copy that ignored the stride would take padding for pixels from its second
  // row on.
  fx.backend.read_back_row_alignment = 256;
  fx.run([&](BitmapContext& cx, test::BitmapRoot&) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 5, 4, false, 0xFF000000);
    test::gpu_write(cx, data, {1, 1, 4, 3}, bitmap::pack(10, 20, 30, 40), fx.backend);
    data.sync(cx.renderer);
    EXPECT_TRUE(test::is_clean(data));
    const auto store = data.read();
    for (std::uint32_t y = 0; y < 4; ++y) {
      for (std::uint32_t x = 0; x < 5; ++x) {
        const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
        // The texture's alpha of 40 becomes 255 because the store is opaque, while the colour
        // bytes arrive unchanged. Outside the region the black fill must remain.
        EXPECT_EQ(store->pixel(x, y), inside ? bitmap::pack(10, 20, 30, 255) : bitmap::pack(0, 0, 0, 255))
            << x << "," << y;
      }
    }
  });
}

TEST_F(BitmapDataTest, CloneOfAPendingGpuResultIsCleanWithTheReadBackPixels) {
  fx.run([&](BitmapContext& cx, test::BitmapRoot&) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 3, 3, true, 0);
    test::gpu_write(cx, data, {0, 0, 3, 3}, bitmap::pack(128, 0, 0, 128), fx.backend);
    // Cloning has to settle the pending result first: the copy starts without a texture, so it
    // could not fetch the GPU's pixels later.
    auto copy = data.clone(cx);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(test::is_clean(data));
    EXPECT_TRUE(test::is_clean(*copy));
    EXPECT_FALSE(copy->read()->has_texture());
    EXPECT_TRUE(copy->read()->display_objects().empty());
    // The stored word is premultiplied, (128, 0, 0, 128). Reading it as a script colour divides by
    // the alpha, 128 * 255 / 128 = 255, hence 0x80FF0000.
    EXPECT_EQ(ops::get_pixel32(cx, *copy, 2, 2), 0x80FF0000u);
    ops::set_pixel32(cx, *copy, 0, 0, 0);
    EXPECT_EQ(ops::get_pixel32(cx, data, 0, 0), 0x80FF0000u) << "the copy has pixels of its own";
  });
}

TEST_F(BitmapDataTest, FailuresOfTheBackendAreLoggedAndTheStoreGoesOn) {
  base::log::Capture errors("error");
  fx.run([&](BitmapContext& cx, test::BitmapRoot&) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 4, 4, true, 0xFFFFFFFF);
    ASSERT_TRUE(data.bitmap_handle(cx.renderer));
    // The texture is registered before this write, so the next bitmap_handle call has to update
    // it, which is the step set to fail.
    ops::set_pixel32(cx, data, 1, 1, 0);
    fx.backend.update_texture_failure = render::Error::too_large();
    EXPECT_TRUE(data.bitmap_handle(cx.renderer)) << "the older texture is still handed out";
    EXPECT_TRUE(test::is_clean(data)) << "a failed upload ends Clean";

    test::gpu_write(cx, data, {0, 0, 4, 4}, 0, fx.backend);
    fx.backend.resolve_failure = render::Error::unimplemented("Sync handle resolution");
    // The result that could not be resolved is dropped: (2, 2) still has the white fill, not the
    // zero the backend painted.
    EXPECT_EQ(ops::get_pixel32(cx, data, 2, 2), 0xFFFFFFFFu) << "a failed read-back keeps the CPU pixels";
    EXPECT_TRUE(test::is_clean(data));

    const BitmapDataWrapper refused = BitmapFixture::store(cx.mc, 2, 2, true, 0);
    fx.backend.register_bitmap_failure = render::Error::too_large();
    EXPECT_FALSE(refused.bitmap_handle(cx.renderer));
    EXPECT_FALSE(refused.read()->has_texture());
  });
  // One record is for the failed update and one for the failed read-back. The refused registration
  // adds none and shows only as an empty handle. The assertion is fatal because the lines below
  // index the records.
  ASSERT_EQ(errors.records().size(), 2u);
  EXPECT_TRUE(errors.records()[0].message.starts_with("Failed to update dirty bitmap Bitmap#1: "));
  EXPECT_TRUE(errors.records()[1].message.starts_with("Failed to sync BitmapData: "));
}

TEST_F(BitmapDataTest, RecordingACpuWriteWhileAGpuResultIsPendingIsFatal) {
  // The statement runs in a child process, so it builds its own store there. Calling set_cpu_dirty
  // directly skips the read-back that pixel operations do first. The two regions do not overlap,
  // yet the call is fatal: the dirty state is one variant and cannot hold a CPU region and a
  // pending result together.
  EXPECT_DEATH(fx.run([&](BitmapContext& cx, test::BitmapRoot&) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 2, 2, true, 0);
    test::gpu_write(cx, data, {0, 0, 1, 1}, 0, fx.backend);
    data.write(cx.mc)->set_cpu_dirty(cx.mc, {1, 1, 2, 2});
  }),
               "Attempted to modify CPU dirty state while GPU sync is in progress!");
}

TEST_F(BitmapDataTest, RegistrationAndDisposalDropAPendingGpuResult) {
  fx.run([&](BitmapContext& cx, test::BitmapRoot&) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 2, 2, true, 0);
    // gpu_write would register the texture before marking the store, so the pending state is set
    // by hand to reach registration with a result outstanding.
    data.write(cx.mc)->set_gpu_dirty(
        cx.mc, std::make_unique<RecordedSyncHandle>(nullptr, PixelRegion{0, 0, 1, 1}), {0, 0, 1, 1});
    ASSERT_TRUE(data.bitmap_handle(cx.renderer));
    EXPECT_TRUE(test::is_clean(data)) << "the CPU words are what was registered";

    test::gpu_write(cx, data, {0, 0, 2, 2}, 0, fx.backend);
    data.write(cx.mc)->dispose();
    const auto store = data.read();
    EXPECT_TRUE(store->disposed());
    EXPECT_EQ(store->width(), 0u);
    EXPECT_TRUE(store->pixels().empty());
    EXPECT_FALSE(store->has_texture());
    EXPECT_TRUE(std::holds_alternative<dirty::Clean>(store->dirty_state()));
  });
  fx.run([&](BitmapContext& cx, test::BitmapRoot&) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 2, 2, true, 0);
    data.write(cx.mc)->dispose();
    EXPECT_FALSE(data.bitmap_handle(cx.renderer)) << "a disposed store never registers";
    EXPECT_EQ(ops::get_pixel32(cx, data, 0, 0), 0u);
    ops::fill_rect(cx, data, {0, 0, 2, 2}, 0xFFFFFFFF);
    EXPECT_TRUE(test::is_clean(data)) << "a 0 x 0 store has nothing to fill";
  });
  EXPECT_EQ(fx.backend.bitmaps().size(), 1u) << "one texture for the first store, none for the disposed one";
}

TEST_F(BitmapDataTest, ScriptSizedStoresAreAskedOfTheBudget) {
  // 8191 x 65544 is 536,870,904 pixels, just within the largest count a script may ask for, so the
  // budget has to refuse it. The 10,000 pixels of a 100 x 100 store fit.
  fx.arena.set_budget(1 << 20);
  fx.run([&](BitmapContext& cx, test::BitmapRoot&) {
    // SWF 13 scripts may ask for 536,870,911 pixels: 2 GiB.
    EXPECT_EQ(BitmapData::new_filled(cx.mc, 8191, 65544, true, 0).error(), NewBitmapError::OverBudget);
    // The size limit is tested before the budget. In 32-bit arithmetic this product would wrap to
    // 1 and pass as a tiny store.
    EXPECT_EQ(BitmapData::new_filled(cx.mc, 0xFFFFFFFF, 0xFFFFFFFF, true, 0).error(), NewBitmapError::TooLarge);
    EXPECT_TRUE(BitmapData::new_filled(cx.mc, 100, 100, true, 0));
  });
}

TEST_F(BitmapDataTest, StoresSharedByBitmapsAndAScriptSurviveCollections) {
  fx.run([&](BitmapContext& cx, test::BitmapRoot& root) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 3, 2, true, 0x80FF0000);
    root.bitmaps.push_back(fx.show(cx.mc, data));
    root.bitmaps.push_back(fx.show(cx.mc, data));
    root.scripts.push_back(cx.mc.make<test::ScriptStandIn>(data));
  });
  // The collection runs between mutations, so what survives is what the root reaches. The later
  // runs fetch their handles from the root again.
  fx.arena.collect_all();
  fx.run([&](BitmapContext& cx, test::BitmapRoot& root) {
    const BitmapDataWrapper data = root.scripts[0]->data;
    EXPECT_TRUE(root.bitmaps[0].get().bitmap->bitmap_data == data);
    EXPECT_EQ(data.read()->display_objects().size(), 2u);
    EXPECT_EQ(ops::get_pixel32(cx, data, 2, 1), 0x80FF0000u);
    // This leaves the second Bitmap listed only by the store, whose list does not keep it alive,
    // so the next collection can free it.
    root.bitmaps.pop_back();
  });
  fx.arena.collect_all();
  fx.run([&](BitmapContext& cx, test::BitmapRoot& root) {
    const BitmapDataWrapper data = root.scripts[0]->data;
    root.bitmaps[0].write(cx.mc).base.set(display_flags::cache_invalidated, false);
    ops::set_pixel32(cx, data, 0, 0, 0);  // the dead entry is skipped
    EXPECT_TRUE(root.bitmaps[0].get().base.has(display_flags::cache_invalidated));
    EXPECT_EQ(data.read()->display_objects().size(), 2u) << "dead entries are skipped, not removed";
  });
}

TEST_F(BitmapDataTest, RenderDrawsTheTopTransformUnlessDisposedOrInsideNestedMasks) {
  fx.run([&](BitmapContext& cx, test::BitmapRoot&) {
    render::CommandList commands;
    render::TransformStack transforms;
    RenderContext context{commands, fx.backend, transforms};
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 2, 2, true, 0xFFFFFFFF);
    render::Transform moved;
    moved.matrix = render::Matrix::translate(swf::Twips(20), swf::Twips(40));
    transforms.push(moved);
    // No bitmap_handle call came before, so rendering registers the texture itself, as Bitmap#1.
    data.render(false, context, render::PixelSnapping::Never);
    commands.push_mask();
    commands.push_mask();
    // Two masks deep, this draw leaves no command, and the nested pair shows in the dump as one
    // PushMask and one ActivateMask.
    data.render(true, context, render::PixelSnapping::Auto);
    // Both masks are activated before the disposed store renders, so that its missing command
    // comes from disposal and not from masking.
    commands.activate_mask();
    commands.activate_mask();
    const BitmapDataWrapper disposed = BitmapFixture::store(cx.mc, 2, 2, true, 0);
    disposed.write(cx.mc)->dispose();
    disposed.render(true, context, render::PixelSnapping::Auto);
    EXPECT_EQ(render::testing::dump_command_list(commands),
              "RenderBitmap Bitmap#1 matrix(1 0 0 1 20 40) cxform(256 256 256 256 0 0 0 0) smoothing=false "
              "snapping=2\n"
              "PushMask\nActivateMask\n");
  });
}

}  // namespace
}  // namespace kestrune
