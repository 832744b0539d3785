// The backend's bitmap operations: registering and updating textures, blank
// textures, offscreen renders, the copy-back of filter results and read-back
// through sync handles.
#include <fmt/format.h>

#include "base/log.hpp"
#include "render/gpu/backend.hpp"
#include "render/gpu/context3d.hpp"
#include "render/gpu/downscale.hpp"
#include "render/gpu/log_targets.hpp"
#include "render/gpu/texture.hpp"
#include "render/gpu/utils.hpp"

namespace render::gpu {
namespace {

// Turns bitmaps into textures, draws and copies into them, and hands their pixels back later.
// Uploads go straight to the device queue, while clears, filter copies and read-back copies are
// recorded into the shared command_encoder_ and take effect only once that batch is submitted, so
// the order between the two matters. Drawing and filtering return a sync handle, and
// resolve_sync_handle later delivers its pixels to a callback. Many GPU failures end in the log
// and not in the returned value.
Error size_error(std::uint32_t width, std::uint32_t height) {
  return Error::empty_size(fmt::format("{} x {}", width, height));
}

// The pixels as RGBA, reduced to the limit; whether they were reduced.
std::pair<Bitmap, bool> prepare_pixels(Bitmap bitmap, std::uint64_t limit) {
  // Converting first lets both callers count four bytes per pixel whatever format came in. The
  // size can differ from the original afterwards, so callers must take width and height from the
  // returned bitmap.
  Bitmap rgba = std::move(bitmap).to_rgba();
  const bool reduced = downscale_to_limit(rgba, limit);
  return {std::move(rgba), reduced};
}

}  // namespace

base::Result<BitmapHandle, Error> GpuRenderBackend::register_bitmap(Bitmap bitmap) {
  base::log::debug(LOG_TARGET_BACKEND, "register_bitmap");
  // Checked before the bitmap is moved from; the error names the size as the caller gave it.
  if (bitmap.width() == 0 || bitmap.height() == 0) return std::unexpected(size_error(bitmap.width(), bitmap.height()));
  auto [rgba, reduced] = prepare_pixels(std::move(bitmap), max_texture_dimension());
  // Widening to size_t before multiplying keeps a large product from wrapping at 32 bits. Surplus
  // bytes are accepted; only too few are fatal, since the upload would read past the end.
  if (rgba.data().size() < std::size_t{rgba.width()} * rgba.height() * 4) {
    base::fatal("Width and height of bitmap must match bitmap data");
  }
  auto texture = create_bitmap_texture(descriptors_->device, rgba.width(), rgba.height());
  // Any creation failure reaches the caller as too_large; the device's own message is kept only in
  // the log.
  if (!texture) {
    base::log::error(LOG_TARGET_BACKEND, "Bitmap texture could not be made: {}", texture.error().message);
    return std::unexpected(Error::too_large());
  }
  auto written = descriptors_->queue.write_texture(utils::copy_at(*texture), std::as_bytes(rgba.data()),
                                                   {0, rgba.width() * 4, std::nullopt},
                                                   {rgba.width(), rgba.height(), 1});
  if (!written) base::log::error(LOG_TARGET_BACKEND, "Bitmap could not be uploaded: {}", written.error().message);
  return std::make_shared<Texture>(std::move(*texture));
}

base::Result<void, Error> GpuRenderBackend::update_texture(const BitmapHandle& handle, Bitmap bitmap,
                                                           PixelRegion region) {
  base::log::debug(LOG_TARGET_BACKEND, "update_texture");
  // The texture's pixels change while the commands that draw it may stay the same, so the frame
  // kept for partial redraws is dropped first.
  forget_kept_frame();
  if (region.x_min == region.x_max || region.y_min == region.y_max) return {};
  const Texture& texture = downcast_handle<Texture>(*handle);
  const std::uint32_t width = texture.texture.width();
  const std::uint32_t height = texture.texture.height();
  auto [rgba, reduced] = prepare_pixels(std::move(bitmap), max_texture_dimension());
  // The region was given in the coordinates of the unreduced bitmap and no longer fits, so the
  // whole reduced bitmap is uploaded. Registering a bitmap reduces it through the same helper and
  // limit.
  if (reduced) region = {0, 0, rgba.width(), rgba.height()};
  region = clamp_region(region, width, height);
  // Clamping can leave nothing of a region outside the texture. Leaving here also keeps
  // region.y_max - 1 below from wrapping when y_max is 0.
  if (region.x_min == region.x_max || region.y_min == region.y_max) return {};
  // The rows are measured with the texture's width; a bitmap of another width
  // or too few rows would be read past its end.
  const std::size_t stride = std::size_t{width} * 4;
  if (rgba.width() != width || rgba.data().size() < stride * region.y_max) {
    base::log::error(LOG_TARGET_BACKEND, "Bitmap of {} x {} cannot update a texture of {} x {}", rgba.width(),
                     rgba.height(), width, height);
    return {};
  }
  // A queue write is not part of the recorded batch. Work recorded earlier, such as the clear of a
  // new blank texture, must be submitted first, or it would run after the write and wipe the new
  // pixels.
  if (auto flushed = flush_upload_batch(); !flushed) {
    base::log::error(LOG_TARGET_BACKEND, "Upload batch could not be submitted: {}", flushed.error().message);
  }
  // The maxima are exclusive, and the slice stops at the last pixel of the last row. For a texture
  // 100 wide with x 10 to 20 and y 5 to 8, stride is 400, start is 2040 and end is 2880: 840
  // bytes, or two full strides plus 40 bytes.
  const std::size_t start = stride * region.y_min + std::size_t{region.x_min} * 4;
  const std::size_t end = stride * (region.y_max - 1) + std::size_t{region.x_max} * 4;
  auto written = descriptors_->queue.write_texture(utils::copy_at(texture.texture, region.x_min, region.y_min),
                                                   std::as_bytes(rgba.data().subspan(start, end - start)),
                                                   {0, static_cast<std::uint32_t>(stride), std::nullopt},
                                                   {region.x_max - region.x_min, region.y_max - region.y_min, 1});
  if (!written) base::log::error(LOG_TARGET_BACKEND, "Texture could not be updated: {}", written.error().message);
  return {};
}

base::Result<BitmapHandle, Error> GpuRenderBackend::create_empty_texture(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return std::unexpected(size_error(width, height));
  // With no pixels to scale down, an oversized request is refused here, unlike in register_bitmap.
  // A side equal to the limit is allowed.
  if (width > max_texture_dimension() || height > max_texture_dimension()) return std::unexpected(Error::too_large());
  auto texture = create_bitmap_texture(descriptors_->device, width, height);
  if (!texture) {
    base::log::error(LOG_TARGET_BACKEND, "Empty texture could not be made: {}", texture.error().message);
    return std::unexpected(Error::too_large());
  }
  // New GPU memory holds anything: clear it to transparent black ahead of any use.
  auto view = texture->create_view();
  if (view) {
    // The pass draws nothing: its load and store operations do the clearing. It is recorded ahead
    // of whatever later commands use the texture.
    auto pass = command_encoder_.begin_render_pass(
        {"clear new texture",
         {::gpu::RenderPassColorAttachment{*view, std::nullopt, ::gpu::LoadOp::Clear, ::gpu::Color::transparent(),
                                           ::gpu::StoreOp::Store}},
         std::nullopt});
    if (pass) pass->end();
  }
  return std::make_shared<Texture>(std::move(*texture));
}

std::optional<SyncHandle> GpuRenderBackend::render_offscreen(BitmapHandle handle, CommandList commands,
                                                             StageQuality quality, PixelRegion region) {
  base::log::debug(LOG_TARGET_BACKEND, "render_offscreen");
  forget_kept_frame();
  const Texture& texture = downcast_handle<Texture>(*handle);
  // The target covers the whole texture; region limits only what is read back through the handle.
  TextureTarget target(texture.texture, std::nullopt, {0, 0, texture.texture.width(), texture.texture.height()});
  // The lambda gives OSTREL_TRY a function returning a GPU error to leave from, so each failing
  // step ends at the single log line below. A handle is returned even then.
  auto drawn = [&]() -> base::Result<void, ::gpu::Error> {
    RenderTargetFrame frame = OSTREL_TRY(target.get_next_texture());
    Surface surface = OSTREL_TRY(
        Surface::create(*descriptors_, quality, target.width(), target.height(), ::gpu::TextureFormat::Rgba8Unorm));
    DrawContext context = draw_context(offscreen_texture_pool_);
    return surface.draw_commands_and_copy_to(frame.view, FreshWithTexture{texture.texture}, context,
                                             std::move(commands), LayerParentNone{});
  }();
  if (!drawn) base::log::error(LOG_TARGET_BACKEND, "Offscreen render failed: {}", drawn.error().message);
  count_offscreen_operation();
  return make_sync_handle(target, std::nullopt, std::move(handle), region);
}

// Picks the handle's state: a buffer already held by the target is passed on for direct reading,
// otherwise the copy is put off until the handle is resolved. The deferred form keeps the bitmap
// handle, so the texture outlives the wait.
SyncHandle GpuRenderBackend::make_sync_handle(TextureTarget& target, std::optional<::gpu::SubmissionIndex> index,
                                              BitmapHandle handle, PixelRegion copy_area) {
  if (std::optional<BufferSlot> slot = target.take_buffer()) {
    auto* pooled = slot->pooled();
    if (!pooled) base::fatal("Read-back buffer of a sync handle must come from the pool");
    // Read before the buffer is moved into the handle.
    BufferDimensions dimensions = pooled->description();
    return std::make_unique<GpuSyncHandle>(
        GpuSyncHandle::AlreadyCopied{index, std::move(*pooled), dimensions, descriptors_});
  }
  return std::make_unique<GpuSyncHandle>(
      GpuSyncHandle::NotCopied{std::move(handle), copy_area, descriptors_, offscreen_buffer_pool_});
}

// Does not drop the kept frame itself; apply_filter does so before calling it.
std::optional<SyncHandle> GpuRenderBackend::copy_filter_result(const ::gpu::Texture& result, BitmapHandle destination,
                                                               std::int32_t dest_x, std::int32_t dest_y) {
  const Texture& dest = downcast_handle<Texture>(*destination);
  const std::uint32_t width = dest.texture.width();
  const std::uint32_t height = dest.texture.height();
  // The destination corner is signed, so the result may hang over an edge. The clip gives matching
  // corners and one size for both textures, or nothing, in which case no handle is made.
  const std::optional<FilterCopy> copy = clip_filter_copy(result.width(), result.height(), width, height, dest_x,
                                                          dest_y);
  if (!copy) return std::nullopt;
  auto copied = command_encoder_.copy_texture_to_texture(utils::copy_at(result, copy->source_x, copy->source_y),
                                                         utils::copy_at(dest.texture, copy->dest_x, copy->dest_y),
                                                         {copy->width, copy->height, 1});
  if (!copied) base::log::error(LOG_TARGET_FILTERS, "Filter result could not be copied: {}", copied.error().message);
  count_offscreen_operation();
  TextureTarget target(dest.texture, std::nullopt, {0, 0, width, height});
  // The handle covers the entire destination, not just the rectangle that was copied.
  return make_sync_handle(target, std::nullopt, std::move(destination), {0, 0, width, height});
}

bool GpuRenderBackend::is_offscreen_supported() const { return true; }

base::Result<void, Error> GpuRenderBackend::resolve_sync_handle(SyncHandle handle, SyncCallback callback) {
  // This check is what makes the static_cast below valid.
  if (handle->type_id() != type_id_of<GpuSyncHandle>()) base::fatal("Handle of another backend given to this backend");
  auto& sync = static_cast<GpuSyncHandle&>(*handle);
  auto consumer = [&](std::span<const std::uint8_t> bytes, std::uint32_t stride) { callback(bytes, stride); };
  base::Result<void, ::gpu::Error> read;
  if (auto* copied = std::get_if<GpuSyncHandle::AlreadyCopied>(&sync.state)) {
    read = utils::read_buffer(descriptors_->device, copied->buffer.item(), copied->copy_dimensions, copied->index,
                              consumer);
  } else {
    auto& pending = std::get<GpuSyncHandle::NotCopied>(sync.state);
    const Texture& texture = downcast_handle<Texture>(*pending.handle);
    // The texture is read as it stands at resolve time, including work recorded since the handle
    // was made.
    const PixelRegion area = clamp_region(pending.copy_area, texture.texture.width(), texture.texture.height());
    const std::uint32_t width = area.x_max - area.x_min;
    const std::uint32_t height = area.y_max - area.y_min;
    const BufferDimensions dimensions = BufferDimensions::create(width, height, texture.texture.format());
    // An empty area still calls the callback, with no bytes, and neither takes a buffer nor
    // submits the batch.
    if (width == 0 || height == 0) {
      callback({}, dimensions.padded_bytes_per_row);
      return {};
    }
    read = [&]() -> base::Result<void, ::gpu::Error> {
      ReadBackPool::Entry buffer = OSTREL_TRY(pending.pool->take(*descriptors_, dimensions));
      OSTREL_TRY(command_encoder_.copy_texture_to_buffer(
          utils::copy_at(texture.texture, area.x_min, area.y_min), buffer.item(),
          {0, dimensions.padded_bytes_per_row, std::nullopt}, {width, height, 1}));
      // The copy sits in the batch behind all earlier recorded work. Submitting it yields the
      // index that read_buffer is given; without this the buffer would be read before the copy
      // ran. The pool entry stays in scope until the read returns.
      const ::gpu::SubmissionIndex index = OSTREL_TRY(flush_upload_batch());
      return utils::read_buffer(descriptors_->device, buffer.item(), dimensions, index, consumer);
    }();
  }
  // A failed read is only logged, so the returned result does not tell the caller about it.
  if (!read) base::log::error(LOG_TARGET_BACKEND, "Pixels could not be read back: {}", read.error().message);
  return {};
}

base::Result<std::unique_ptr<RenderContext3D>, Error> GpuRenderBackend::create_context3d(Context3DProfile profile) {
  // Any creation failure is reported as unimplemented, with the underlying message carried in the
  // text.
  auto context = GpuContext3D::create(descriptors_, profile);
  if (!context)
    return std::unexpected(Error::unimplemented(fmt::format("create_context3d: {}", context.error().message)));
  return std::unique_ptr<RenderContext3D>(std::move(*context));
}

}  // namespace render::gpu
