// The backend's bitmap filters: applyFilter's region filtered into a new
// target and copied onto the destination, and a cached bitmap's filter list
// run over its freshly drawn texture.
#include "base/log.hpp"
#include "render/gpu/backend.hpp"
#include "render/gpu/log_targets.hpp"
#include "render/gpu/texture.hpp"
#include "render/gpu/utils.hpp"

namespace render::gpu {

std::optional<SyncHandle> GpuRenderBackend::apply_filter(BitmapHandle source, std::uint32_t source_x,
                                                         std::uint32_t source_y, std::uint32_t source_width,
                                                         std::uint32_t source_height, BitmapHandle destination,
                                                         std::int32_t dest_x, std::int32_t dest_y, Filter filter) {
  forget_kept_frame();
  const Texture& texture = downcast_handle<Texture>(*source);
  downcast_handle<Texture>(*destination);
  // A region the device cannot hold as a texture is refused rather than made.
  if (source_width == 0 || source_height == 0 || source_width > max_texture_dimension() ||
      source_height > max_texture_dimension()) {
    base::log::warn(LOG_TARGET_FILTERS, "Filter region of {} x {} cannot be filtered", source_width, source_height);
    return std::nullopt;
  }
  FilterContext context = filter_context();
  auto result = descriptors_->filters.apply(context, {texture.texture, source_x, source_y, source_width, source_height},
                                            filter);
  if (!result) {
    base::log::error(LOG_TARGET_FILTERS, "Filter could not be applied: {}", result.error().message);
    return std::nullopt;
  }
  return copy_filter_result(result->color_texture(), std::move(destination), dest_x, dest_y);
}

bool GpuRenderBackend::is_filter_supported(const Filter& filter) const { return is_gpu_filter(filter); }

base::Result<void, ::gpu::Error> GpuRenderBackend::filter_cache(const ::gpu::Texture& texture,
                                                                const std::vector<Filter>& filters) {
  FilterContext context = filter_context();
  std::optional<CommandTarget> current;
  for (const Filter& filter : filters) {
    const ::gpu::Texture& source = current ? current->color_texture() : texture;
    CommandTarget next = OSTREL_TRY(
        descriptors_->filters.apply(context, {source, 0, 0, texture.width(), texture.height()}, filter));
    current.emplace(std::move(next));
  }
  if (!current) return {};
  // Same size and format: a plain copy puts the result in place.
  return command_encoder_.copy_texture_to_texture(utils::copy_at(current->color_texture()), utils::copy_at(texture),
                                                  {texture.width(), texture.height(), 1});
}

}  // namespace render::gpu
