/*
 * Stands in for a drawing backend by answering the whole render interface from a single stored
 * value, the viewport size. That size goes in through the constructor or the setter and comes back
 * unchanged. The capability queries answer with a constant false, and frames and quality settings
 * leave nothing behind in the class. The two handle types hold no data of their own and give
 * registrations something to return.
 */
#pragma once
// NullRenderer: the backend that draws nothing, for players without a GPU.
// Registrations succeed with fresh placeholder handles, frames are thrown away,
// and what needs real pixels reports that it is not implemented.
#include "render/backend.hpp"

namespace render {

// The first template argument is the class itself, so a new handle type modelled on this one must
// name itself there; the second is the handle interface it fills.
class NullBitmapHandle final : public TypedHandle<NullBitmapHandle, BitmapHandleImpl> {
public:
  std::string debug() const override { return "NullBitmapHandle"; }
};

class NullShapeHandle final : public TypedHandle<NullShapeHandle, ShapeHandleImpl> {
public:
  std::string debug() const override { return "NullShapeHandle"; }
};

class NullRenderer final : public RenderBackend {
public:
  explicit NullRenderer(ViewportDimensions dimensions) : dimensions_(dimensions) {}

  TypeId type_id() const override { return type_id_of<NullRenderer>(); }
  ViewportDimensions viewport_dimensions() const override { return dimensions_; }
  // Replaces the size as given, with no check or clamping: built for 800 by 600 and then set to
  // 1024 by 768, the backend reports 1024 by 768.
  void set_viewport_dimensions(ViewportDimensions dimensions) override { dimensions_ = dimensions; }
  ShapeHandle register_shape(ShapePaths shape, BitmapSource& bitmap_source) override;
  ShapeHandle register_shape_with_scale(ShapePaths shape, BitmapSource& bitmap_source, float scale) override;
  std::optional<SyncHandle> render_offscreen(BitmapHandle handle, CommandList commands, StageQuality quality,
                                             PixelRegion region) override;
  std::optional<SyncHandle> apply_filter(BitmapHandle source, std::uint32_t source_x, std::uint32_t source_y,
                                         std::uint32_t source_width, std::uint32_t source_height,
                                         BitmapHandle destination, std::int32_t dest_x, std::int32_t dest_y,
                                         Filter filter) override;
  // The filter goes unread, so the answer is the same for each kind and setting.
  bool is_filter_supported(const Filter&) const override { return false; }
  bool is_offscreen_supported() const override { return false; }
  // Both lists are taken by value, so a caller that moves them in gives them up even though
  // nothing is drawn.
  void submit_frame(swf::Color clear, CommandList commands, std::vector<BitmapCacheEntry> cache_entries) override;
  base::Result<BitmapHandle, Error> create_empty_texture(std::uint32_t width, std::uint32_t height) override;
  base::Result<BitmapHandle, Error> register_bitmap(Bitmap bitmap) override;
  base::Result<void, Error> update_texture(const BitmapHandle& handle, Bitmap bitmap, PixelRegion region) override;
  base::Result<std::unique_ptr<RenderContext3D>, Error> create_context3d(Context3DProfile profile) override;
  std::string debug_info() const override { return "Renderer: Null"; }
  std::string_view name() const override { return ""; }
  void set_quality(StageQuality) override {}
  base::Result<PixelBenderShaderHandle, Error> compile_pixelbender_shader(const PixelBenderShader& shader) override;
  base::Result<PixelBenderOutput, Error> run_pixelbender_shader(PixelBenderShaderHandle shader,
                                                                std::span<const PixelBenderShaderArgument> arguments,
                                                                const PixelBenderTarget& target) override;
  base::Result<void, Error> resolve_sync_handle(SyncHandle handle, SyncCallback callback) override;

private:
  ViewportDimensions dimensions_;
};

}  // namespace render
