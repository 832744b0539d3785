#pragma once
// The face's render backend in front of the engine's: a frame whose draw
// commands, background and cache entries are the ones already on the screen is
// not submitted again, so a movie that runs frames without changing what it
// shows (a clock movie between the beats of its second hand, a still movie)
// costs the engine's walk of the stage but no GPU work. Anything that can
// change the pixels behind an unchanged command list (a texture upload, an
// offscreen render, a filter, a new viewport or quality, a Stage3D context)
// makes the next frame go through, and so does the owner's word that the window
// system lost the picture (an uncovered window is repainted from the last
// presented frame only once one arrives).
#include <memory>
#include <vector>

#include "render/backend.hpp"
#include "render/frame_record.hpp"

namespace morvath::renderer::swf {

using render::FrameRecord;

class UnchangedFrameFilter final : public render::RenderBackend {
public:
  explicit UnchangedFrameFilter(std::unique_ptr<render::RenderBackend> inner) : inner_(std::move(inner)) {}

  // Frames given to the backend and frames held back, since creation.
  std::uint64_t submitted() const { return submitted_; }
  std::uint64_t skipped() const { return skipped_; }
  render::RenderBackend& inner() { return *inner_; }
  // The next frame is submitted even when it shows what the last one showed,
  // and shown whole.
  void picture_lost() override {
    changed();
    inner_->picture_lost();
  }

  render::TypeId type_id() const override { return render::type_id_of<UnchangedFrameFilter>(); }
  render::ViewportDimensions viewport_dimensions() const override { return inner_->viewport_dimensions(); }
  void set_viewport_dimensions(render::ViewportDimensions dimensions) override;
  void set_work_interrupt(std::function<bool()> interrupt) override {
    inner_->set_work_interrupt(std::move(interrupt));
  }
  render::ShapeHandle register_shape(render::ShapePaths shape, render::BitmapSource& bitmap_source) override {
    return inner_->register_shape(std::move(shape), bitmap_source);
  }
  render::ShapeHandle register_shape_with_scale(render::ShapePaths shape, render::BitmapSource& bitmap_source,
                                                float scale) override {
    return inner_->register_shape_with_scale(std::move(shape), bitmap_source, scale);
  }
  std::optional<render::SyncHandle> render_offscreen(render::BitmapHandle handle, render::CommandList commands,
                                                     render::StageQuality quality, render::PixelRegion region) override;
  std::optional<render::SyncHandle> apply_filter(render::BitmapHandle source, std::uint32_t source_x,
                                                 std::uint32_t source_y, std::uint32_t source_width,
                                                 std::uint32_t source_height, render::BitmapHandle destination,
                                                 std::int32_t dest_x, std::int32_t dest_y,
                                                 render::Filter filter) override;
  bool is_filter_supported(const render::Filter& filter) const override { return inner_->is_filter_supported(filter); }
  bool is_offscreen_supported() const override { return inner_->is_offscreen_supported(); }
  void submit_frame(::swf::Color clear, render::CommandList commands,
                    std::vector<render::BitmapCacheEntry> cache_entries) override;
  base::Result<render::BitmapHandle, render::Error> create_empty_texture(std::uint32_t width,
                                                                         std::uint32_t height) override {
    return inner_->create_empty_texture(width, height);
  }
  base::Result<render::BitmapHandle, render::Error> register_bitmap(render::Bitmap bitmap) override {
    return inner_->register_bitmap(std::move(bitmap));
  }
  base::Result<void, render::Error> update_texture(const render::BitmapHandle& handle, render::Bitmap bitmap,
                                                   render::PixelRegion region) override;
  base::Result<std::unique_ptr<render::RenderContext3D>, render::Error> create_context3d(
      render::Context3DProfile profile) override;
  std::string debug_info() const override { return inner_->debug_info(); }
  std::string_view name() const override { return inner_->name(); }
  void set_quality(render::StageQuality quality) override;
  base::Result<render::PixelBenderShaderHandle, render::Error> compile_pixelbender_shader(
      const render::PixelBenderShader& shader) override {
    return inner_->compile_pixelbender_shader(shader);
  }
  base::Result<render::PixelBenderOutput, render::Error> run_pixelbender_shader(
      render::PixelBenderShaderHandle shader, std::span<const render::PixelBenderShaderArgument> arguments,
      const render::PixelBenderTarget& target) override;
  base::Result<void, render::Error> resolve_sync_handle(render::SyncHandle handle,
                                                        render::SyncCallback callback) override {
    return inner_->resolve_sync_handle(std::move(handle), std::move(callback));
  }

private:
  void changed() { last_.reset(); }

  std::unique_ptr<render::RenderBackend> inner_;
  // The frame on the screen, absent when the next one must be submitted.
  std::optional<FrameRecord> last_;
  std::uint64_t submitted_ = 0;
  std::uint64_t skipped_ = 0;
};

}  // namespace morvath::renderer::swf
