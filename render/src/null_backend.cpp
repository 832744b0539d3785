/*
 * A renderer that draws nothing yet lets its callers keep running. Registering shapes and bitmaps
 * gives new placeholder handles, and submitted frames are dropped. Work that would need a real
 * device either yields no sync handle or returns an unimplemented error.
 */
#include "render/null_backend.hpp"

namespace render {

// Arguments taken by value are released when each call returns.

ShapeHandle NullRenderer::register_shape(ShapePaths, BitmapSource&) { return std::make_shared<NullShapeHandle>(); }

// The scale is ignored, since the placeholder handle is made the same way without it.
ShapeHandle NullRenderer::register_shape_with_scale(ShapePaths shape, BitmapSource& bitmap_source, float) {
  return register_shape(std::move(shape), bitmap_source);
}

// No sync handle comes from here or from apply_filter, so this renderer gives its callers nothing
// to pass to resolve_sync_handle.
std::optional<SyncHandle> NullRenderer::render_offscreen(BitmapHandle, CommandList, StageQuality, PixelRegion) {
  return std::nullopt;
}

std::optional<SyncHandle> NullRenderer::apply_filter(BitmapHandle, std::uint32_t, std::uint32_t, std::uint32_t,
                                                     std::uint32_t, BitmapHandle, std::int32_t, std::int32_t, Filter) {
  return std::nullopt;
}

void NullRenderer::submit_frame(swf::Color, CommandList, std::vector<BitmapCacheEntry>) {}

// The size is neither checked nor kept, so a zero size succeeds too.
base::Result<BitmapHandle, Error> NullRenderer::create_empty_texture(std::uint32_t, std::uint32_t) {
  return std::make_shared<NullBitmapHandle>();
}

base::Result<BitmapHandle, Error> NullRenderer::register_bitmap(Bitmap) { return std::make_shared<NullBitmapHandle>(); }

// Reports success although the pixels are dropped.
base::Result<void, Error> NullRenderer::update_texture(const BitmapHandle&, Bitmap, PixelRegion) { return {}; }

base::Result<std::unique_ptr<RenderContext3D>, Error> NullRenderer::create_context3d(Context3DProfile) {
  return std::unexpected(Error::unimplemented("createContext3D"));
}

base::Result<PixelBenderShaderHandle, Error> NullRenderer::compile_pixelbender_shader(const PixelBenderShader&) {
  return std::unexpected(Error::unimplemented("Pixel bender shader compilation"));
}

base::Result<PixelBenderOutput, Error> NullRenderer::run_pixelbender_shader(PixelBenderShaderHandle,
                                                                            std::span<const PixelBenderShaderArgument>,
                                                                            const PixelBenderTarget&) {
  return std::unexpected(Error::unimplemented("Pixel bender shader"));
}

// The callback is released without being called, so a caller must handle the error instead of
// waiting for pixels.
base::Result<void, Error> NullRenderer::resolve_sync_handle(SyncHandle, SyncCallback) {
  return std::unexpected(Error::unimplemented("Sync handle resolution"));
}

}  // namespace render
