// A frame: the bitmap caches redrawn, the command list drawn over the
// background into the target's next image, everything recorded since the last
// submission submitted at once, then presented.
#include "base/log.hpp"
#include "render/gpu/backend.hpp"
#include "render/gpu/log_targets.hpp"
#include "render/gpu/texture.hpp"

namespace render::gpu {
namespace {

::gpu::Color to_gpu(swf::Color c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

}  // namespace

void GpuRenderBackend::draw_cache_entry(BitmapCacheEntry entry) {
  const Texture& texture = downcast_handle<Texture>(*entry.handle);
  auto drawn = [&]() -> base::Result<void, ::gpu::Error> {
    Surface surface = OSTREL_TRY(Surface::create(*descriptors_, surface_.quality(), texture.texture.width(),
                                                 texture.texture.height(), ::gpu::TextureFormat::Rgba8Unorm));
    DrawContext context = draw_context(offscreen_texture_pool_);
    OSTREL_TRY(surface.draw_commands(ExistingWithColor{texture.texture, to_gpu(entry.clear)}, context,
                                     std::move(entry.commands), LayerParentNone{}));
    return {};
  }();
  if (!drawn) base::log::error(LOG_TARGET_BACKEND, "Bitmap cache could not be drawn: {}", drawn.error().message);
  if (drawn && !entry.filters.empty()) {
    if (auto filtered = filter_cache(texture.texture, entry.filters); !filtered) {
      base::log::error(LOG_TARGET_FILTERS, "Bitmap cache could not be filtered: {}", filtered.error().message);
    }
  }
  count_offscreen_operation();
}

base::Result<void, ::gpu::Error> GpuRenderBackend::submit_with_frame(RenderTargetFrame frame) {
  staging_belt_.finish();
  pending_count_ = 0;
  ::gpu::CommandEncoder fresh = OSTREL_TRY(descriptors_->device.create_command_encoder("upload batch"));
  ::gpu::CommandEncoder old = std::exchange(command_encoder_, std::move(fresh));
  std::vector<::gpu::CommandBuffer> buffers;
  buffers.push_back(OSTREL_TRY(old.finish()));
  last_submission_ = OSTREL_TRY(target_->submit(descriptors_->device, descriptors_->queue, std::move(buffers),
                                                std::move(frame)));
  return {};
}

void GpuRenderBackend::finish_frame() {
  staging_belt_.recall();
  offscreen_texture_pool_ = TexturePool{};
}

void GpuRenderBackend::submit_frame(swf::Color clear, CommandList commands, std::vector<BitmapCacheEntry> cache_entries) {
  base::log::debug(LOG_TARGET_BACKEND, "submit_frame");
  auto frame = target_->get_next_texture();
  if (!frame) {
    base::log::warn(LOG_TARGET_BACKEND, "Couldn't begin new render frame: {}", frame.error().message);
    if (auto resized = target_->resize(descriptors_->device, target_->width(), target_->height()); !resized) {
      base::log::error(LOG_TARGET_BACKEND, "Render target could not be resized: {}", resized.error().message);
    }
    // The caches were marked clean when their commands were made: draw them
    // now (they reach the GPU with the next submission) and skip only the frame.
    for (BitmapCacheEntry& entry : cache_entries) draw_cache_entry(std::move(entry));
    return;
  }
  for (BitmapCacheEntry& entry : cache_entries) draw_cache_entry(std::move(entry));
  DrawContext context = draw_context(texture_pool_);
  auto drawn = surface_.draw_commands_and_copy_to(frame->view, FreshWithColor{to_gpu(clear)}, context,
                                                  std::move(commands), LayerParentNone{});
  if (!drawn) {
    // Out of GPU memory, most likely: the frame is not shown, the offscreen
    // work recorded for it still goes to the GPU.
    base::log::error(LOG_TARGET_BACKEND, "Frame could not be drawn: {}", drawn.error().message);
    if (auto flushed = flush_upload_batch(); !flushed) {
      base::log::error(LOG_TARGET_BACKEND, "Upload batch could not be submitted: {}", flushed.error().message);
    }
    finish_frame();
    return;
  }
  if (auto submitted = submit_with_frame(std::move(*frame)); !submitted) {
    base::log::error(LOG_TARGET_BACKEND, "Frame could not be submitted: {}", submitted.error().message);
  }
  finish_frame();
}

}  // namespace render::gpu
