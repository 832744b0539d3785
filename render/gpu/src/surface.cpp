#include "render/gpu/surface.hpp"

namespace render::gpu {

std::uint32_t sample_count_for(StageQuality quality, const ::gpu::TextureFormatFeatures& features) {
  std::uint32_t count = 4;
  switch (quality) {
    case StageQuality::Low: return 1;
    case StageQuality::Medium: count = 2; break;
    case StageQuality::High8x8:
    case StageQuality::High8x8Linear: count = 8; break;
    case StageQuality::High16x16:
    case StageQuality::High16x16Linear: count = 16; break;
    default: break;
  }
  while (count > 1 && !features.sample_count_supported(count)) count /= 2;
  return count;
}

base::Result<Surface, ::gpu::Error> Surface::create(Descriptors& descriptors, StageQuality quality,
                                                    std::uint32_t width, std::uint32_t height,
                                                    ::gpu::TextureFormat format) {
  const std::uint32_t samples = sample_count_for(quality, descriptors.adapter.texture_format_features(format));
  std::shared_ptr<const Pipelines> pipelines = OSTREL_TRY(descriptors.pipelines(samples, format));
  return Surface(std::move(pipelines), format, {width, height, 1}, samples, quality);
}

}  // namespace render::gpu
