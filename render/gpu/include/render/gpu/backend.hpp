#pragma once
// GpuRenderBackend: the RenderBackend that draws through the GPU layer. It owns
// the window's target and surface, the pools, the shape tessellator, the
// per-draw transforms buffer and the upload batch (one open encoder, a staging
// belt and a count of pending offscreen operations).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "gpu/staging_belt.hpp"
#include "render/backend.hpp"
#include "render/frame_record.hpp"
#include "render/gpu/buffer_pool.hpp"
#include "render/gpu/descriptors.hpp"
#include "render/gpu/dynamic_transforms.hpp"
#include "render/gpu/recording_stop.hpp"
#include "render/gpu/surface.hpp"
#include "render/gpu/sync_handle.hpp"
#include "render/gpu/target.hpp"
#include "render/tessellator.hpp"

namespace render::gpu {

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
  // Asked between a long tessellation's fills, between pieces of a frame's
  // draws as the frame is compared and recorded (a frame stopped there is
  // not shown, and nothing of it is submitted) and between the short waits
  // for a frame the GPU is drawing.
  void set_work_interrupt(std::function<bool()> interrupt) override {
    if (target_) target_->set_wait_interrupt(interrupt);
    shape_tessellator_.set_interrupt(interrupt);
    work_interrupt_ = std::move(interrupt);
  }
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
  void picture_lost() override { target_holds_kept_ = false; }
  base::Result<PixelBenderShaderHandle, Error> compile_pixelbender_shader(const PixelBenderShader& shader) override;
  base::Result<PixelBenderOutput, Error> run_pixelbender_shader(PixelBenderShaderHandle shader,
                                                                std::span<const PixelBenderShaderArgument> arguments,
                                                                const PixelBenderTarget& target) override;
  base::Result<void, Error> resolve_sync_handle(SyncHandle handle, SyncCallback callback) override;

  // The upload batch: called once by every offscreen operation after recording
  // its work; the 101st pending one submits the batch.
  void count_offscreen_operation();
  base::Result<::gpu::SubmissionIndex, ::gpu::Error> flush_upload_batch();

  // A NotCopied handle over the area, or, when the target carries a read-back
  // buffer, an AlreadyCopied one holding it.
  SyncHandle make_sync_handle(TextureTarget& target, std::optional<::gpu::SubmissionIndex> index, BitmapHandle handle,
                              PixelRegion copy_area);
  // Copies a filter's result onto the destination at (dx, dy), clipped to it;
  // none when nothing of it lands there.
  std::optional<SyncHandle> copy_filter_result(const ::gpu::Texture& result, BitmapHandle destination,
                                               std::int32_t dest_x, std::int32_t dest_y);

  std::uint32_t pending_count() const { return pending_count_; }
  // Whether the next frame may redraw only what changed, and the areas the
  // last frame redrew (none after a whole redraw).
  bool has_kept_frame() const { return kept_record_.has_value(); }
  const std::optional<std::vector<::gpu::PixelRect>>& last_redrawn_areas() const { return last_redrawn_areas_; }
  // How many top-level draws at the start of the list the kept samples hold
  // (0 without them), and how many times they were drawn over the whole frame.
  std::size_t kept_bottom_commands() const { return bottom_ ? bottom_->commands : 0; }
  std::uint32_t kept_bottom_builds() const { return bottom_builds_; }
  // The samples per pixel of the window's frames at high quality (the
  // default); the other qualities keep theirs.
  void set_high_quality_samples(std::uint32_t samples);
  // Makes the images a whole frame at the current size and quality is drawn
  // through (the kept image and the samples it is resolved from) and clears
  // them, resolving only a corner, in a submission of its own that shows
  // nothing: the device takes their memory and builds what clearing and
  // resolving need while the first frame is still being recorded. On a
  // software driver that is tens of milliseconds of one thread, most of it
  // first touches of fresh pages. The next frame is drawn whole.
  void prepare_frames();
  // Makes every later frame redraw everything, as after a resize.
  void set_partial_redraw(bool enabled) {
    partial_redraw_ = enabled;
    forget_kept_frame();
  }
  std::optional<::gpu::SubmissionIndex> last_submission() const { return last_submission_; }
  const Surface& surface() const { return surface_; }
  const std::shared_ptr<Descriptors>& descriptors() const { return descriptors_; }
  TexturePool& texture_pool() { return texture_pool_; }
  TexturePool& offscreen_texture_pool() { return offscreen_texture_pool_; }
  RenderTarget& target() { return *target_; }
  const std::shared_ptr<ReadBackPool>& offscreen_buffer_pool() const { return offscreen_buffer_pool_; }
  // The render context of the upload batch, drawing its intermediates from `pool`.
  DrawContext draw_context(TexturePool& pool) {
    return DrawContext{*descriptors_, dynamic_transforms_, pool, command_encoder_, staging_belt_, frame_stop_};
  }

private:
  GpuRenderBackend(std::shared_ptr<Descriptors> descriptors, std::unique_ptr<RenderTarget> target, Surface surface,
                   DynamicTransforms transforms, ::gpu::CommandEncoder encoder);
  // The surface for a quality and size in the target's linear format; the old
  // one stays when the new one cannot be made.
  void rebuild_surface(StageQuality quality, std::uint32_t width, std::uint32_t height);
  std::uint64_t max_texture_dimension() const { return descriptors_->limits.max_texture_dimension_2d; }
  // Draws a cache entry into its texture, over its clear colour, then runs its
  // filters over it.
  void draw_cache_entry(BitmapCacheEntry entry);
  // Each filter in order over the whole texture, the last result copied back.
  base::Result<void, ::gpu::Error> filter_cache(const ::gpu::Texture& texture, const std::vector<Filter>& filters);
  FilterContext filter_context() {
    return FilterContext{*descriptors_, offscreen_texture_pool_, command_encoder_, staging_belt_};
  }
  // The next frame redraws everything: pixels behind an unchanged list may
  // have changed (a texture update, a new size or quality).
  void forget_kept_frame() {
    kept_record_.reset();
    target_holds_kept_ = false;
    forget_kept_bottom();
  }
  void forget_kept_bottom() {
    bottom_.reset();
    bottom_least_.reset();
    bottom_steady_ = 0;
  }
  // The kept samples brought to this frame (drawn, cut down to its start, or
  // let go); the number of top-level commands they hold, 0 without them.
  base::Result<std::size_t, ::gpu::Error> update_kept_bottom(swf::Color clear, const CommandList& commands,
                                                             const FrameRecord& before, const FrameRecord& after);
  // The kept image at the surface's size and format, made afresh (with no
  // frame kept) when it has another.
  base::Result<void, ::gpu::Error> ensure_kept_image();
  // Draws the frame into the kept image, only the areas that changed since the
  // last one when the difference bounds them.
  base::Result<void, ::gpu::Error> draw_into_kept_frame(swf::Color clear, CommandList commands,
                                                        std::optional<FrameRecord> record);
  // Puts the kept image into the frame: as its source where the target only
  // reads frames back, else into its image by a plain copy where the image
  // takes one, else by a drawing pass over it.
  base::Result<void, ::gpu::Error> show_kept_frame(RenderTargetFrame& frame);
  // Draws the frame's list into the kept image and puts it into the frame,
  // recorded into the open encoder.
  base::Result<void, ::gpu::Error> draw_frame(swf::Color clear, CommandList commands,
                                              std::optional<FrameRecord> record, RenderTargetFrame& frame);
  // Submits `batch` (the upload batch recorded before the frame) and the open
  // encoder, which holds the frame's drawing, with the frame's image, and
  // presents it.
  base::Result<void, ::gpu::Error> submit_with_frame(RenderTargetFrame frame, ::gpu::CommandEncoder batch);
  void finish_frame();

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
  // The last frame drawn, which the next one updates and copies to the window,
  // and what it shows (absent when the next frame must redraw it whole).
  std::optional<::gpu::Texture> kept_;
  std::optional<FrameRecord> kept_record_;
  std::optional<std::vector<::gpu::PixelRect>> last_redrawn_areas_;
  // The target's image holds the kept frame as it was before the last redraw
  // (it keeps its image, and the last frame reached it).
  bool target_holds_kept_ = false;
  bool partial_redraw_ = true;
  // Where the device resolves by a draw (a software driver, where every sample
  // of every pixel is the processor's time): the samples of the bottom of the
  // list, its first top-level plain draws that stay the same from frame to
  // frame, drawn once over the whole frame. A redrawn area starts from a copy
  // of them and draws only the commands above.
  struct KeptBottom {
    ::gpu::Texture samples;
    FrameRecord record;  // of the frame they were drawn from; its first `commands` draws count
    std::size_t commands = 0;
  };
  std::optional<KeptBottom> bottom_;
  // The fewest plain draws two frames in a row started with since the kept
  // frame was drawn whole, and for how many partial frames that has held.
  std::optional<std::size_t> bottom_least_;
  std::uint32_t bottom_steady_ = 0;
  std::uint32_t bottom_builds_ = 0;
  std::optional<std::uint32_t> high_quality_samples_;
  std::function<bool()> work_interrupt_;
  // The host's word while a frame's list is compared and recorded.
  RecordingStop* frame_stop_ = nullptr;
};

// "low", "medium", ..., "16x16linear".
std::string_view stage_quality_name(StageQuality quality);

}  // namespace render::gpu
