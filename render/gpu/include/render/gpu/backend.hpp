#pragma once
// GpuRenderBackend: the RenderBackend that draws through the GPU layer. It owns
// the window's target and surface, the pools, the shape tessellator, the
// per-draw transforms buffer and the upload batch (one open encoder, a staging
// belt and a count of pending offscreen operations).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "gpu/staging_belt.hpp"
#include "render/backend.hpp"
#include "render/gpu/buffer_pool.hpp"
#include "render/gpu/descriptors.hpp"
#include "render/gpu/surface.hpp"
#include "render/gpu/target.hpp"
#include "render/tessellator.hpp"

namespace render::gpu {

// Room for 200 per-draw Transforms records, bound one at a time by dynamic offset.
struct DynamicTransforms {
  static base::Result<DynamicTransforms, ::gpu::Error> create(const Descriptors& descriptors);
  ::gpu::Buffer buffer;
  ::gpu::BindGroup bind_group;
};

// Operations recorded before the batch is submitted without waiting for a frame.
inline constexpr std::uint32_t kMaxPendingOffscreenOperations = 100;
inline constexpr std::uint64_t kStagingBeltChunkSize = 65536;

class GpuRenderBackend final : public RenderBackend {
public:
  // Fails with a message when the target is larger than the device allows or a
  // GPU object cannot be made.
  static base::Result<std::unique_ptr<GpuRenderBackend>, std::string> create(std::shared_ptr<Descriptors> descriptors,
                                                                             std::unique_ptr<RenderTarget> target);
  ~GpuRenderBackend() override;

  TypeId type_id() const override { return type_id_of<GpuRenderBackend>(); }
  ViewportDimensions viewport_dimensions() const override;
  void set_viewport_dimensions(ViewportDimensions dimensions) override;
  ShapeHandle register_shape(ShapePaths shape, BitmapSource& bitmap_source) override;
  ShapeHandle register_shape_with_scale(ShapePaths shape, BitmapSource& bitmap_source, float scale) override;
  std::optional<SyncHandle> render_offscreen(BitmapHandle handle, CommandList commands, StageQuality quality,
                                             PixelRegion region) override;
  std::optional<SyncHandle> apply_filter(BitmapHandle source, std::uint32_t source_x, std::uint32_t source_y,
                                         std::uint32_t source_width, std::uint32_t source_height,
                                         BitmapHandle destination, std::int32_t dest_x, std::int32_t dest_y,
                                         Filter filter) override;
  bool is_filter_supported(const Filter& filter) const override;
  bool is_offscreen_supported() const override;
  void submit_frame(swf::Color clear, CommandList commands, std::vector<BitmapCacheEntry> cache_entries) override;
  base::Result<BitmapHandle, Error> create_empty_texture(std::uint32_t width, std::uint32_t height) override;
  base::Result<BitmapHandle, Error> register_bitmap(Bitmap bitmap) override;
  base::Result<void, Error> update_texture(const BitmapHandle& handle, Bitmap bitmap, PixelRegion region) override;
  base::Result<std::unique_ptr<RenderContext3D>, Error> create_context3d(Context3DProfile profile) override;
  std::string debug_info() const override;
  std::string_view name() const override;
  void set_quality(StageQuality quality) override;
  base::Result<PixelBenderShaderHandle, Error> compile_pixelbender_shader(const PixelBenderShader& shader) override;
  base::Result<PixelBenderOutput, Error> run_pixelbender_shader(PixelBenderShaderHandle shader,
                                                                std::span<const PixelBenderShaderArgument> arguments,
                                                                const PixelBenderTarget& target) override;
  base::Result<void, Error> resolve_sync_handle(SyncHandle handle, SyncCallback callback) override;

  // The upload batch: called once by every offscreen operation after recording
  // its work; the 101st pending one submits the batch.
  void count_offscreen_operation();
  base::Result<::gpu::SubmissionIndex, ::gpu::Error> flush_upload_batch();

  std::uint32_t pending_count() const { return pending_count_; }
  std::optional<::gpu::SubmissionIndex> last_submission() const { return last_submission_; }
  const Surface& surface() const { return surface_; }
  const std::shared_ptr<Descriptors>& descriptors() const { return descriptors_; }
  TexturePool& texture_pool() { return texture_pool_; }

private:
  GpuRenderBackend(std::shared_ptr<Descriptors> descriptors, std::unique_ptr<RenderTarget> target, Surface surface,
                   DynamicTransforms transforms, ::gpu::CommandEncoder encoder);
  // The surface for a quality and size in the target's linear format; the old
  // one stays when the new one cannot be made.
  void rebuild_surface(StageQuality quality, std::uint32_t width, std::uint32_t height);

  std::shared_ptr<Descriptors> descriptors_;
  std::unique_ptr<RenderTarget> target_;
  Surface surface_;
  tessellator::ShapeTessellator shape_tessellator_;
  TexturePool texture_pool_;
  TexturePool offscreen_texture_pool_;
  std::shared_ptr<ReadBackPool> offscreen_buffer_pool_;
  DynamicTransforms dynamic_transforms_;
  ::gpu::StagingBelt staging_belt_{kStagingBeltChunkSize};
  ::gpu::CommandEncoder command_encoder_;
  std::uint32_t pending_count_ = 0;
  std::optional<::gpu::SubmissionIndex> last_submission_;
  double viewport_scale_factor_ = 1.0;
};

// "low", "medium", ..., "16x16linear".
std::string_view stage_quality_name(StageQuality quality);

}  // namespace render::gpu
