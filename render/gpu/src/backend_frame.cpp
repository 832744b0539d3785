// A frame: the bitmap caches redrawn, the command list drawn over the
// background into the backend's kept image (only where it changed when the
// difference from the last frame bounds the change), that image copied into
// the target's next image (by an image copy where the target takes one; a
// target that only reads its frames back reads the kept image itself),
// everything recorded since the last submission submitted at once, then
// presented. The frame's own drawing is recorded into an encoder of its own
// behind the upload batch, so that a frame the host stops halfway (a run
// that ends) is dropped whole while the batch still reaches the GPU.
#include "base/log.hpp"
#include "render/gpu/backend.hpp"
#include "render/gpu/log_targets.hpp"
#include "render/gpu/frame_damage.hpp"
#include "render/gpu/texture.hpp"
#include "render/gpu/utils.hpp"

namespace render::gpu {
namespace {

::gpu::Color to_gpu(swf::Color c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

constexpr ::gpu::TextureUsage kKeptFrameUsage = ::gpu::TextureUsage::CopySrc | ::gpu::TextureUsage::CopyDst |
                                                ::gpu::TextureUsage::TextureBinding |
                                                ::gpu::TextureUsage::RenderAttachment;
constexpr ::gpu::TextureUsage kKeptBottomUsage = ::gpu::TextureUsage::CopySrc | ::gpu::TextureUsage::RenderAttachment;

// Partial frames in a row that must start with the same draws before their
// samples are drawn, over the whole frame: a face whose bottom changes
// often would pay that draw again and again.
constexpr std::uint32_t kBottomSteadyFrames = 3;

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

base::Result<void, ::gpu::Error> GpuRenderBackend::submit_with_frame(RenderTargetFrame frame,
                                                                     ::gpu::CommandEncoder batch) {
  staging_belt_.finish();
  pending_count_ = 0;
  ::gpu::CommandEncoder fresh = OSTREL_TRY(descriptors_->device.create_command_encoder("upload batch"));
  ::gpu::CommandEncoder drawing = std::exchange(command_encoder_, std::move(fresh));
  std::vector<::gpu::CommandBuffer> buffers;
  buffers.push_back(OSTREL_TRY(batch.finish()));
  buffers.push_back(OSTREL_TRY(drawing.finish()));
  last_submission_ = OSTREL_TRY(
      target_->submit(descriptors_->device, descriptors_->queue, std::move(buffers), std::move(frame)));
  return {};
}

void GpuRenderBackend::finish_frame() {
  staging_belt_.recall();
  offscreen_texture_pool_ = TexturePool{};
}

base::Result<std::size_t, ::gpu::Error> GpuRenderBackend::update_kept_bottom(swf::Color clear,
                                                                             const CommandList& commands,
                                                                             const FrameRecord& before,
                                                                             const FrameRecord& after) {
  const ::gpu::Extent3d size = surface_.size();
  if (!descriptors_->resolves_by_draw || surface_.sample_count() < 2) {
    forget_kept_bottom();
    return 0;
  }
  const std::size_t same = common_plain_start(before, after);
  if (!bottom_least_ || same < *bottom_least_) {
    bottom_least_ = same;
    bottom_steady_ = 0;
  }
  bottom_steady_ = std::min(bottom_steady_ + 1, kBottomSteadyFrames);
  if (bottom_) {
    const ::gpu::Texture& samples = bottom_->samples;
    if (samples.width() != size.width || samples.height() != size.height ||
        samples.sample_count() != surface_.sample_count() || samples.format() != surface_.format()) {
      bottom_.reset();
    }
  }
  DrawContext context = draw_context(texture_pool_);
  if (bottom_) {
    // The samples keep the draws this frame starts with, and none that has
    // been seen to change.
    const std::size_t kept = common_plain_start(bottom_->record, after, std::min(bottom_->commands, *bottom_least_));
    std::optional<std::vector<::gpu::PixelRect>> areas;
    if (kept > 0 && kept < bottom_->commands) {
      areas = plain_draw_areas(bottom_->record, kept, bottom_->commands, size.width, size.height);
    }
    if (kept == 0 || (kept < bottom_->commands && !areas)) {
      bottom_.reset();
    } else if (kept < bottom_->commands) {
      // Where the draws above `kept` were, the samples are drawn again from the
      // ones below.
      const CommandList start = command_list_start(commands, kept);
      for (const ::gpu::PixelRect& r : *areas) {
        OSTREL_TRY(surface_.draw_commands(SamplesWithColor{bottom_->samples, to_gpu(clear)}, context,
                                          command_list_within(start, r), LayerParentNone{}, r));
      }
      bottom_->commands = kept;
      base::log::debug(LOG_TARGET_BACKEND, "Kept samples cut down to the first {} draws in {} areas", kept,
                       areas->size());
    }
  }
  if (!bottom_ && *bottom_least_ > 0 && bottom_steady_ >= kBottomSteadyFrames) {
    ::gpu::Texture samples = OSTREL_TRY(descriptors_->device.create_texture(
        {"kept bottom samples", size, 1, surface_.sample_count(), ::gpu::TextureDimension::D2, surface_.format(),
         kKeptBottomUsage, {}}));
    OSTREL_TRY(surface_.draw_commands(SamplesWithColor{samples, to_gpu(clear)}, context,
                                      command_list_start(commands, *bottom_least_), LayerParentNone{}));
    bottom_ = KeptBottom{std::move(samples), after, *bottom_least_};
    ++bottom_builds_;
    base::log::debug(LOG_TARGET_BACKEND, "Kept samples drawn: the first {} draws", *bottom_least_);
  }
  return bottom_ ? bottom_->commands : 0;
}

base::Result<void, ::gpu::Error> GpuRenderBackend::ensure_kept_image() {
  const ::gpu::Extent3d size = surface_.size();
  if (kept_ && kept_->width() == size.width && kept_->height() == size.height && kept_->format() == surface_.format()) {
    return {};
  }
  kept_.reset();
  kept_record_.reset();
  kept_ = OSTREL_TRY(descriptors_->device.create_texture(
      {"kept frame", size, 1, 1, ::gpu::TextureDimension::D2, surface_.format(), kKeptFrameUsage, {}}));
  return {};
}

base::Result<void, ::gpu::Error> GpuRenderBackend::draw_into_kept_frame(swf::Color clear, CommandList commands,
                                                                        std::optional<FrameRecord> record) {
  const ::gpu::Extent3d size = surface_.size();
  OSTREL_TRY(ensure_kept_image());
  std::optional<std::vector<::gpu::PixelRect>> areas;
  if (partial_redraw_ && kept_record_ && record) {
    areas = damaged_areas(*kept_record_, *record, size.width, size.height, frame_stop_);
  }
  if (frame_stop_ != nullptr && frame_stop_->stopped()) return {};
  // The commands the redrawn areas take from the kept samples.
  std::size_t from = 0;
  if (!areas) {
    forget_kept_bottom();
  } else if (!areas->empty()) {
    from = OSTREL_TRY(update_kept_bottom(clear, commands, *kept_record_, *record));
  }
  // Until this frame is drawn whole, the kept image holds no known frame.
  kept_record_.reset();
  DrawContext context = draw_context(texture_pool_);
  if (!areas) {
    OSTREL_TRY(surface_.draw_commands(ExistingWithColor{*kept_, to_gpu(clear)}, context, std::move(commands),
                                      LayerParentNone{}));
  } else {
    for (const ::gpu::PixelRect& r : *areas) {
      if (from > 0) {
        OSTREL_TRY(surface_.draw_commands(ExistingOverSamples{*kept_, bottom_->samples}, context,
                                          command_list_within(commands, r, from, frame_stop_), LayerParentNone{},
                                          r));
      } else {
        OSTREL_TRY(surface_.draw_commands(ExistingWithColor{*kept_, to_gpu(clear)}, context,
                                          command_list_within(commands, r, 0, frame_stop_), LayerParentNone{}, r));
      }
    }
  }
  if (areas) {
    std::uint64_t pixels = 0;
    for (const ::gpu::PixelRect& r : *areas) pixels += std::uint64_t{r.width} * r.height;
    base::log::debug(LOG_TARGET_BACKEND, "Redrawn: {} areas, {} of {} pixels, {} draws from kept samples",
                     areas->size(), pixels, std::uint64_t{size.width} * size.height, from);
  } else {
    base::log::debug(LOG_TARGET_BACKEND, "Redrawn: the whole frame");
  }
  kept_record_ = std::move(record);
  last_redrawn_areas_ = std::move(areas);
  return {};
}

base::Result<void, ::gpu::Error> GpuRenderBackend::show_kept_frame(RenderTargetFrame& frame) {
  const ::gpu::Extent3d size = surface_.size();
  const ::gpu::Texture image = frame.view.texture();
  if (target_->reads_back_only() && kept_->width() == image.width() && kept_->height() == image.height() &&
      ::gpu::remove_srgb(image.format()) == ::gpu::remove_srgb(kept_->format())) {
    // The target reads the kept image itself: no copy of the frame on the way.
    frame.source = *kept_;
    return {};
  }
  const ::gpu::TextureView& destination = frame.view;
  if (::gpu::contains(image.usage(), ::gpu::TextureUsage::CopyDst) && image.sample_count() == 1 &&
      image.width() == size.width && image.height() == size.height &&
      ::gpu::remove_srgb(image.format()) == ::gpu::remove_srgb(kept_->format())) {
    // An image that still holds the frame before needs only what was redrawn.
    if (target_holds_kept_ && last_redrawn_areas_) {
      for (const ::gpu::PixelRect& r : *last_redrawn_areas_) {
        OSTREL_TRY(command_encoder_.copy_texture_to_texture(utils::copy_at(*kept_, r.x, r.y),
                                                            utils::copy_at(image, r.x, r.y), {r.width, r.height, 1}));
      }
      return {};
    }
    return command_encoder_.copy_texture_to_texture(utils::copy_at(*kept_), utils::copy_at(image),
                                                    {size.width, size.height, 1});
  }
  std::shared_ptr<const ViewportGlobals> globals = OSTREL_TRY(
      texture_pool_.globals(*descriptors_, size.width, size.height));
  ::gpu::TextureView kept_view = OSTREL_TRY(kept_->create_view());
  return utils::run_copy_pipeline(*descriptors_, surface_.format(), destination, kept_view,
                                  globals->whole_target_bind_group, globals->bind_group, 1, command_encoder_);
}

void GpuRenderBackend::prepare_frames() {
  // A corner is resolved, enough for the device to build the resolve.
  constexpr std::uint32_t kResolvedSide = 16;
  auto prepared = [&]() -> base::Result<void, ::gpu::Error> {
    OSTREL_TRY(ensure_kept_image());
    const ::gpu::Extent3d size = surface_.size();
    CommandTarget target = OSTREL_TRY(CommandTarget::create(
        *descriptors_, texture_pool_, size, surface_.format(), surface_.sample_count(),
        ExistingWithColor{*kept_, ::gpu::Color::transparent()}, command_encoder_));
    OSTREL_TRY(target.clear_ahead(command_encoder_, {0, 0, std::min(size.width, kResolvedSide),
                                                     std::min(size.height, kResolvedSide)}));
    OSTREL_TRY(flush_upload_batch());
    return {};
  }();
  // The kept image holds no frame of the movie.
  forget_kept_frame();
  last_redrawn_areas_.reset();
  if (!prepared) base::log::warn(LOG_TARGET_BACKEND, "Frame images could not be prepared: {}", prepared.error().message);
}

base::Result<void, ::gpu::Error> GpuRenderBackend::draw_frame(swf::Color clear, CommandList commands,
                                                              std::optional<FrameRecord> record,
                                                              RenderTargetFrame& frame) {
  OSTREL_TRY(draw_into_kept_frame(clear, std::move(commands), std::move(record)));
  if (frame_stop_ != nullptr && frame_stop_->stopped()) return {};
  return show_kept_frame(frame);
}

void GpuRenderBackend::submit_frame(swf::Color clear, CommandList commands,
                                    std::vector<BitmapCacheEntry> cache_entries) {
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
    forget_kept_frame();
    return;
  }
  std::optional<FrameRecord> record = FrameRecord::of(clear, commands, cache_entries);
  // The caches are drawn whole, stop or not: they were marked clean.
  for (BitmapCacheEntry& entry : cache_entries) draw_cache_entry(std::move(entry));
  auto frame_encoder = descriptors_->device.create_command_encoder("frame");
  if (!frame_encoder) {
    base::log::error(LOG_TARGET_BACKEND, "Frame could not be drawn: {}", frame_encoder.error().message);
    forget_kept_frame();
    finish_frame();
    return;
  }
  ::gpu::CommandEncoder batch = std::exchange(command_encoder_, std::move(*frame_encoder));
  RecordingStop stop(work_interrupt_);
  frame_stop_ = &stop;
  auto drawn = draw_frame(clear, std::move(commands), std::move(record), *frame);
  frame_stop_ = nullptr;
  if (!drawn || stop.stopped()) {
    // The frame's drawing is dropped unsubmitted; the upload batch before it
    // (the offscreen work, the caches) stays open for the next submission.
    command_encoder_ = std::move(batch);
    forget_kept_frame();
    last_redrawn_areas_.reset();
    if (!drawn) {
      // Out of GPU memory, most likely: the frame is not shown, the offscreen
      // work recorded for it still goes to the GPU.
      base::log::error(LOG_TARGET_BACKEND, "Frame could not be drawn: {}", drawn.error().message);
      if (auto flushed = flush_upload_batch(); !flushed) {
        base::log::error(LOG_TARGET_BACKEND, "Upload batch could not be submitted: {}", flushed.error().message);
      }
    } else {
      base::log::debug(LOG_TARGET_BACKEND, "Frame not shown: the host said stop while it was recorded");
    }
    finish_frame();
    return;
  }
  // A target whose image missed the frame before is given everything.
  if (target_holds_kept_) frame->changed = last_redrawn_areas_;
  auto submitted = submit_with_frame(std::move(*frame), std::move(batch));
  if (!submitted) base::log::error(LOG_TARGET_BACKEND, "Frame could not be submitted: {}", submitted.error().message);
  target_holds_kept_ = submitted && target_->keeps_its_image();
  finish_frame();
}

}  // namespace render::gpu
