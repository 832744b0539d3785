/*
 * Sets up and keeps up the GPU render backend: it creates the resources that last across frames,
 * resizes them with the viewport, turns shapes into meshes and submits batched upload work.
 * Creation makes a low-quality surface, a shared transforms buffer and an open command encoder.
 * Changes of size, quality or sample count all go through one surface rebuild, which also drops
 * the kept frame. Offscreen work is counted as it is recorded into the open encoder, and a flush
 * submits that encoder after putting a fresh one in its place.
 */
#include "render/gpu/backend.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.hpp"
#include "render/gpu/log_targets.hpp"
#include "render/gpu/mesh.hpp"

namespace render::gpu {
namespace {

constexpr std::uint64_t kDynamicTransformsCapacity = 19200;  // 200 records

}  // namespace

// The views point at string literals, so they stay valid for good. With no default case, a
// compiler can warn when an enumerator is added; a value outside the enum falls through to
// "unknown".
std::string_view stage_quality_name(StageQuality quality) {
  switch (quality) {
    case StageQuality::Low: return "low";
    case StageQuality::Medium: return "medium";
    case StageQuality::High: return "high";
    case StageQuality::Best: return "best";
    case StageQuality::High8x8: return "8x8";
    case StageQuality::High8x8Linear: return "8x8linear";
    case StageQuality::High16x16: return "16x16";
    case StageQuality::High16x16Linear: return "16x16linear";
  }
  return "unknown";
}

base::Result<DynamicTransforms, ::gpu::Error> DynamicTransforms::create(const Descriptors& d) {
  // The smallest of the three wins: a device that binds at most 16384 uniform bytes gets a
  // 16384-byte buffer, not 19200. The bind group below spans just kTransformsSize bytes from
  // offset 0, not the whole buffer.
  const std::uint64_t size = std::min(
      {d.limits.max_buffer_size, d.limits.max_uniform_buffer_binding_size, kDynamicTransformsCapacity});
  ::gpu::Buffer buffer = OSTREL_TRY(d.device.create_buffer(
      {"dynamic transforms", size, ::gpu::BufferUsage::Uniform | ::gpu::BufferUsage::CopyDst, false}));
  ::gpu::BindGroup group = OSTREL_TRY(d.device.create_bind_group(
      {"dynamic transforms", d.bind_layouts.transforms, {{0, ::gpu::BufferBinding{buffer, 0, kTransformsSize}}}}));
  return DynamicTransforms{std::move(buffer), std::move(group)};
}

// Takes over both arguments: on any failure the target is destroyed with the call. The size is
// checked first, before any GPU object is made.
base::Result<std::unique_ptr<GpuRenderBackend>, std::string> GpuRenderBackend::create(
    std::shared_ptr<Descriptors> descriptors, std::unique_ptr<RenderTarget> target) {
  const std::uint64_t max = descriptors->limits.max_texture_dimension_2d;
  if (target->width() > max || target->height() > max) {
    return std::unexpected(
        fmt::format("Render target texture cannot be larger than {}px on either dimension (requested {} x {})", max,
                    target->width(), target->height()));
  }
  // Device errors are reduced to their message, because this function reports failure as a plain
  // string.
  auto failed = [](const ::gpu::Error& e) { return std::unexpected(e.message); };
  auto surface = Surface::create(*descriptors, StageQuality::Low, target->width(), target->height(),
                                 ::gpu::remove_srgb(target->format()));
  if (!surface) return failed(surface.error());
  auto transforms = DynamicTransforms::create(*descriptors);
  if (!transforms) return failed(transforms.error());
  auto encoder = descriptors->device.create_command_encoder("upload batch");
  if (!encoder) return failed(encoder.error());
  return std::unique_ptr<GpuRenderBackend>(new GpuRenderBackend(
      std::move(descriptors), std::move(target), std::move(*surface), std::move(*transforms), std::move(*encoder)));
}

GpuRenderBackend::GpuRenderBackend(std::shared_ptr<Descriptors> descriptors, std::unique_ptr<RenderTarget> target,
                                   Surface surface, DynamicTransforms transforms, ::gpu::CommandEncoder encoder)
    : descriptors_(std::move(descriptors)),
      target_(std::move(target)),
      surface_(std::move(surface)),
      offscreen_buffer_pool_(make_read_back_pool()),
      dynamic_transforms_(std::move(transforms)),
      command_encoder_(std::move(encoder)) {}

GpuRenderBackend::~GpuRenderBackend() = default;

// The size is read from the target, so callers see the clamped size, not the one they asked for.
ViewportDimensions GpuRenderBackend::viewport_dimensions() const {
  return {target_->width(), target_->height(), viewport_scale_factor_};
}

// If the new surface cannot be made, the old one and its kept frame stay in use and the failure is
// only logged.
void GpuRenderBackend::rebuild_surface(StageQuality quality, std::uint32_t width, std::uint32_t height) {
  auto surface = Surface::create(*descriptors_, quality, width, height, ::gpu::remove_srgb(target_->format()),
                                 high_quality_samples_);
  if (!surface) {
    base::log::error(LOG_TARGET_BACKEND, "Surface could not be made: {}", surface.error().message);
    return;
  }
  surface_ = std::move(*surface);
  forget_kept_frame();
}

void GpuRenderBackend::set_viewport_dimensions(ViewportDimensions dimensions) {
  const auto max = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(descriptors_->limits.max_texture_dimension_2d, UINT32_MAX));
  // A width of 0 becomes 1, and 20000 on a device limited to 8192 becomes 8192.
  const std::uint32_t width = std::clamp(dimensions.width, 1u, max);
  const std::uint32_t height = std::clamp(dimensions.height, 1u, max);
  // Stored ahead of the early return, so a change of scale alone still takes effect.
  viewport_scale_factor_ = dimensions.scale_factor;
  // The size the frames already have (a start sets it more than once, a shown
  // window reports it again): the window's images, the surface, the pooled
  // textures and the kept frame all stay as they are.
  if (width == target_->width() && height == target_->height() && width == surface_.size().width &&
      height == surface_.size().height) {
    // Target and surface are both compared because either may have kept its old size after a
    // failure; asking for the same size again then retries.
    return;
  }
  if (auto resized = target_->resize(descriptors_->device, width, height); !resized) {
    base::log::error(LOG_TARGET_BACKEND, "Render target could not be resized: {}", resized.error().message);
  }
  // Runs after the resize because the rebuild reads the target's format.
  rebuild_surface(surface_.quality(), width, height);
  texture_pool_ = TexturePool{};
}

void GpuRenderBackend::set_quality(StageQuality quality) {
  rebuild_surface(quality, surface_.size().width, surface_.size().height);
}

// The count is stored first because the rebuild reads it from the member. It stays stored if the
// rebuild fails, and the next rebuild uses it.
void GpuRenderBackend::set_high_quality_samples(std::uint32_t samples) {
  high_quality_samples_ = samples;
  rebuild_surface(surface_.quality(), surface_.size().width, surface_.size().height);
}

ShapeHandle GpuRenderBackend::register_shape(ShapePaths shape, BitmapSource& bitmap_source) {
  base::log::debug(LOG_TARGET_BACKEND, "register_shape");
  return register_shape_with_scale(std::move(shape), bitmap_source, 1.0f);
}

ShapeHandle GpuRenderBackend::register_shape_with_scale(ShapePaths shape, BitmapSource& bitmap_source, float scale) {
  base::log::debug(LOG_TARGET_BACKEND, "register_shape_with_scale");
  const tessellator::Mesh tessellated = shape_tessellator_.tessellate_shape_with_scale(shape, bitmap_source, scale);
  return build_mesh(*descriptors_, tessellated, bitmap_source, *this, descriptors_->limits.max_buffer_size);
}

// With a limit of N, the Nth operation only raises the count and the next one flushes. The flush
// zeroes the count before anything can fail, so a failed flush is not retried until the limit is
// passed again.
void GpuRenderBackend::count_offscreen_operation() {
  if (++pending_count_ <= kMaxPendingOffscreenOperations) return;
  if (auto flushed = flush_upload_batch(); !flushed) {
    base::log::error(LOG_TARGET_BACKEND, "Upload batch could not be submitted: {}", flushed.error().message);
  }
}

base::Result<::gpu::SubmissionIndex, ::gpu::Error> GpuRenderBackend::flush_upload_batch() {
  pending_count_ = 0;
  // The belt must be finished before the submission, since its staging buffers cannot be mapped
  // while the GPU copies from them. The fresh encoder is made before the old one is taken out, so
  // the member can always be recorded into, even if that creation fails.
  staging_belt_.finish();
  ::gpu::CommandEncoder fresh = OSTREL_TRY(descriptors_->device.create_command_encoder("upload batch"));
  ::gpu::CommandEncoder old = std::exchange(command_encoder_, std::move(fresh));
  ::gpu::CommandBuffer commands = OSTREL_TRY(old.finish());
  const ::gpu::SubmissionIndex index = OSTREL_TRY(descriptors_->queue.submit(std::move(commands)));
  // Recalled only after the submission, which is what lets the belt reuse its buffers once the GPU
  // is done with them.
  staging_belt_.recall();
  last_submission_ = index;
  return index;
}

// "Available features" lists what the adapter offers beyond the enabled ones: an adapter with A, B
// and C and a device with A and B prints C. The limits are the device's, not the adapter's.
std::string GpuRenderBackend::debug_info() const {
  const ::gpu::AdapterInfo& info = descriptors_->adapter.info();
  const ::gpu::Features enabled = descriptors_->device.features();
  const ::gpu::Extent3d size = surface_.size();
  return fmt::format(
      "Renderer: {}\nAdapter Backend: {}\nAdapter Name: {}\nAdapter Device Type: {}\nAdapter Driver Name: {}\n"
      "Adapter Driver Info: {}\nEnabled features: {}\nAvailable features: {}\nCurrent limits: {}\n"
      "Surface quality: {}\nSurface samples: {}\nSurface size: ({}, {}, {})",
      name(), ::gpu::backend_name(info.backend), info.name, ::gpu::device_type_name(info.device_type), info.driver,
      info.driver_info, ::gpu::features_to_string(enabled),
      ::gpu::features_to_string(::gpu::without(descriptors_->adapter.features(), enabled)),
      ::gpu::limits_to_string(descriptors_->device.limits()), stage_quality_name(surface_.quality()),
      surface_.sample_count(), size.width, size.height, size.depth_or_array_layers);
}

std::string_view GpuRenderBackend::name() const { return "weft"; }

}  // namespace render::gpu
