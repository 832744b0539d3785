#pragma once
// Surface: draws command lists into one format and size, at the sample count its
// quality asks for and the adapter allows.
#include <cstdint>
#include <memory>

#include "base/result.hpp"
#include "gpu/instance.hpp"
#include "render/backend.hpp"
#include "render/gpu/descriptors.hpp"

namespace render::gpu {

// Low 1 (unchecked), medium 2, 8x8 8, 16x16 16, else 4; halved while the format
// cannot be multisampled that many times.
std::uint32_t sample_count_for(StageQuality quality, const ::gpu::TextureFormatFeatures& features);

class Surface {
public:
  static base::Result<Surface, ::gpu::Error> create(Descriptors& descriptors, StageQuality quality,
                                                    std::uint32_t width, std::uint32_t height,
                                                    ::gpu::TextureFormat format);

  const std::shared_ptr<const Pipelines>& pipelines() const { return pipelines_; }
  ::gpu::TextureFormat format() const { return format_; }
  ::gpu::Extent3d size() const { return size_; }
  std::uint32_t sample_count() const { return sample_count_; }
  StageQuality quality() const { return quality_; }

private:
  Surface(std::shared_ptr<const Pipelines> pipelines, ::gpu::TextureFormat format, ::gpu::Extent3d size,
          std::uint32_t sample_count, StageQuality quality)
      : pipelines_(std::move(pipelines)), format_(format), size_(size), sample_count_(sample_count), quality_(quality) {}

  std::shared_ptr<const Pipelines> pipelines_;
  ::gpu::TextureFormat format_;
  ::gpu::Extent3d size_;
  std::uint32_t sample_count_;
  StageQuality quality_;
};

}  // namespace render::gpu
