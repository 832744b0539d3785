#pragma once
// GpuSyncHandle: a pending copy of a texture's pixels to the CPU. NotCopied
// still names the texture and area (the copy is recorded when it is resolved);
// AlreadyCopied holds the read-back buffer a submission copies into.
#include <memory>
#include <optional>
#include <variant>

#include "render/backend.hpp"
#include "render/gpu/buffer_pool.hpp"
#include "render/gpu/descriptors.hpp"

namespace render::gpu {

class GpuSyncHandle final : public SyncHandleImpl {
public:
  struct NotCopied {
    BitmapHandle handle;
    PixelRegion copy_area;
    std::shared_ptr<Descriptors> descriptors;
    std::shared_ptr<ReadBackPool> pool;
  };
  struct AlreadyCopied {
    std::optional<::gpu::SubmissionIndex> index;
    ReadBackPool::Entry buffer;
    BufferDimensions copy_dimensions;
    std::shared_ptr<Descriptors> descriptors;
  };

  explicit GpuSyncHandle(std::variant<NotCopied, AlreadyCopied> state) : state(std::move(state)) {}
  TypeId type_id() const override { return type_id_of<GpuSyncHandle>(); }

  std::variant<NotCopied, AlreadyCopied> state;
};

// The region within a width x height texture (an inverted one is empty).
PixelRegion clamp_region(PixelRegion region, std::uint32_t width, std::uint32_t height);

// Where a filter result of ow x oh lands on a destination of dw x dh at (dx, dy):
// the result's corner to copy from, the destination's, and the copied size.
struct FilterCopy {
  std::uint32_t source_x = 0;
  std::uint32_t source_y = 0;
  std::uint32_t dest_x = 0;
  std::uint32_t dest_y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const FilterCopy&) const = default;
};
// None when nothing of the result falls on the destination.
std::optional<FilterCopy> clip_filter_copy(std::uint32_t result_width, std::uint32_t result_height,
                                           std::uint32_t dest_width, std::uint32_t dest_height, std::int32_t dx,
                                           std::int32_t dy);

}  // namespace render::gpu
