/*
 * Stands in front of another renderer and holds back a frame that equals the last one recorded.
 * submit_frame compares a record of the clear colour, commands and cache entries with the stored
 * one and forwards the frame only when they differ or no comparison is possible. The other calls
 * here run changed() first and then hand their arguments to the inner renderer.
 */
#include "morvath/renderer/swf/unchanged_frame_filter.hpp"

namespace morvath::renderer::swf {

void UnchangedFrameFilter::submit_frame(::swf::Color clear, render::CommandList commands,
                                        std::vector<render::BitmapCacheEntry> cache_entries) {
  // The record is taken while commands and cache_entries are still whole, because both are moved
  // into the inner renderer below.
  std::optional<FrameRecord> record = FrameRecord::of(clear, commands, cache_entries);
  // Both records must exist to count as equal, so a frame that yields no record is forwarded.
  if (record && last_ && *record == *last_) {
    ++skipped_;
    return;
  }
  // A frame without a record empties last_, so the frame after it is forwarded too: with A, an
  // unrecordable frame and A again, the second A is not skipped.
  last_ = std::move(record);
  ++submitted_;
  inner_->submit_frame(clear, std::move(commands), std::move(cache_entries));
}

void UnchangedFrameFilter::set_viewport_dimensions(render::ViewportDimensions dimensions) {
  changed();
  inner_->set_viewport_dimensions(dimensions);
}

std::optional<render::SyncHandle> UnchangedFrameFilter::render_offscreen(render::BitmapHandle handle,
                                                                         render::CommandList commands,
                                                                         render::StageQuality quality,
                                                                         render::PixelRegion region) {
  changed();
  return inner_->render_offscreen(std::move(handle), std::move(commands), quality, region);
}

std::optional<render::SyncHandle> UnchangedFrameFilter::apply_filter(
    render::BitmapHandle source, std::uint32_t source_x, std::uint32_t source_y, std::uint32_t source_width,
    std::uint32_t source_height, render::BitmapHandle destination, std::int32_t dest_x, std::int32_t dest_y,
    render::Filter filter) {
  changed();
  return inner_->apply_filter(std::move(source), source_x, source_y, source_width, source_height,
                              std::move(destination), dest_x, dest_y, std::move(filter));
}

base::Result<void, render::Error> UnchangedFrameFilter::update_texture(const render::BitmapHandle& handle,
                                                                       render::Bitmap bitmap,
                                                                       render::PixelRegion region) {
  // Runs before the outcome is known, so it also happens when the update fails.
  changed();
  return inner_->update_texture(handle, std::move(bitmap), region);
}

base::Result<std::unique_ptr<render::RenderContext3D>, render::Error> UnchangedFrameFilter::create_context3d(
    render::Context3DProfile profile) {
  changed();
  return inner_->create_context3d(profile);
}

void UnchangedFrameFilter::set_quality(render::StageQuality quality) {
  changed();
  inner_->set_quality(quality);
}

base::Result<render::PixelBenderOutput, render::Error> UnchangedFrameFilter::run_pixelbender_shader(
    render::PixelBenderShaderHandle shader, std::span<const render::PixelBenderShaderArgument> arguments,
    const render::PixelBenderTarget& target) {
  changed();
  return inner_->run_pixelbender_shader(std::move(shader), arguments, target);
}

}  // namespace morvath::renderer::swf
