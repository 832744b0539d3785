/*
 * Checks the backend that draws nothing. Registering shapes and bitmaps succeeds and gives out
 * placeholder handles, offscreen rendering returns no result, and operations that would have to
 * produce real output return an Unimplemented error. Callers can therefore run against it as long
 * as they handle those empty results.
 */
#include <gtest/gtest.h>

#include "render/null_backend.hpp"

namespace render {
namespace {

TEST(NullRenderer, Identity) {
  NullRenderer renderer({550, 400, 1.0});
  // Calls go through the base interface, as other code would make them; backend_as then has to
  // find the same object again.
  RenderBackend& backend = renderer;
  EXPECT_EQ(backend.debug_info(), "Renderer: Null");
  EXPECT_EQ(backend.name(), "");
  EXPECT_EQ(backend_as<NullRenderer>(backend), &renderer);
  EXPECT_FALSE(backend.is_offscreen_supported());
  EXPECT_FALSE(backend.is_filter_supported(BlurFilter{}));
}

TEST(NullRenderer, StoresViewportUnchanged) {
  NullRenderer renderer({550, 400, 2.0});
  // A zero size is stored as given, neither rejected nor clamped.
  renderer.set_viewport_dimensions({0, 0, 2.0});
  EXPECT_EQ(renderer.viewport_dimensions(), (ViewportDimensions{0, 0, 2.0}));
}

TEST(NullRenderer, EveryCallMakesANewHandle) {
  NullRenderer renderer({1, 1, 1.0});
  EmptyBitmapSource source;
  const ShapeHandle a = renderer.register_shape(ShapePaths{}, source);
  const ShapeHandle b = renderer.register_shape_with_scale(ShapePaths{}, source, 3.0f);
  // Handles compare by address. Both are still alive here, so a reused address cannot make them
  // look equal.
  EXPECT_NE(a, b);
  EXPECT_EQ(a->debug(), "NullShapeHandle");
  // No size limit applies, so even 100000 x 100000 succeeds.
  auto huge = renderer.create_empty_texture(100000, 100000);
  ASSERT_TRUE(huge.has_value());
  EXPECT_EQ((*huge)->debug(), "NullBitmapHandle");
  auto registered = renderer.register_bitmap(Bitmap::make(1, 1, BitmapFormat::Rgba, {1, 2, 3, 4}));
  ASSERT_TRUE(registered.has_value());
  EXPECT_NE(*registered, *huge);
  // The update succeeds although the 1 x 1 bitmap comes with no pixel bytes.
  EXPECT_TRUE(renderer.update_texture(*registered, Bitmap::make(1, 1, BitmapFormat::Rgba, {}), {}).has_value());
}

TEST(NullRenderer, DropsWhatItIsGiven) {
  NullRenderer renderer({1, 1, 1.0});
  BitmapHandle bitmap = std::make_shared<NullBitmapHandle>();
  std::weak_ptr<BitmapHandleImpl> watch = bitmap;
  CommandList list;
  list.render_bitmap(bitmap, Transform{}, false, PixelSnapping::Never);
  // The bitmap has two owners, the local handle and the command in the list. Both are moved into
  // the call, so the weak pointer expires only if the renderer keeps neither.
  EXPECT_FALSE(renderer.render_offscreen(std::move(bitmap), std::move(list), StageQuality::High, {}).has_value());
  EXPECT_TRUE(watch.expired());
}

TEST(NullRenderer, UnimplementedOperations) {
  NullRenderer renderer({1, 1, 1.0});
  const auto context = renderer.create_context3d(Context3DProfile::Baseline);
  ASSERT_FALSE(context.has_value());
  EXPECT_EQ(context.error().message(), "Not yet implemented: createContext3D");
  const auto run = renderer.run_pixelbender_shader(nullptr, {}, PixelBenderTargetBytes{1, 1});
  ASSERT_FALSE(run.has_value());
  EXPECT_EQ(run.error().message(), "Not yet implemented: Pixel bender shader");
  bool called = false;
  // On failure the callback must not run, since there are no pixels to pass to it.
  const auto resolved = renderer.resolve_sync_handle(nullptr, [&](auto, auto) { called = true; });
  ASSERT_FALSE(resolved.has_value());
  EXPECT_EQ(resolved.error().message(), "Not yet implemented: Sync handle resolution");
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace render
