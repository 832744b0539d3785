#pragma once
// RecordingRenderBackend: a RenderBackend for tests that records what it is
// asked. Handles are numbered in the order they are made ("Bitmap#1",
// "Shape#2"); registered shapes keep their paths and scale; offscreen support
// and failures can be switched on. Bitmap textures keep their pixels (RGBA
// bytes): uploads write into them, offscreen renders and filters can paint
// them with one colour, and read-backs copy them out with a padded row
// stride, as a GPU does. Stage3D contexts are RecordingContext3Ds writing
// to one log. dump_command_list prints a command list in a stable
// text form for comparisons.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/backend.hpp"
#include "render/recording_context3d.hpp"

namespace render::testing {

class RecordedBitmapHandle final : public TypedHandle<RecordedBitmapHandle, BitmapHandleImpl> {
public:
  RecordedBitmapHandle(std::uint32_t number, std::uint32_t width, std::uint32_t height)
      : number(number), width(width), height(height), pixels(std::size_t{width} * height * 4, 0) {}
  std::string debug() const override { return "Bitmap#" + std::to_string(number); }
  // The texture's pixel at (x, y), red in the low byte.
  std::uint32_t pixel(std::uint32_t x, std::uint32_t y) const;
  const std::uint32_t number;
  const std::uint32_t width;
  const std::uint32_t height;
  std::vector<std::uint8_t> pixels;  // RGBA, row after row
};

class RecordedShapeHandle final : public TypedHandle<RecordedShapeHandle, ShapeHandleImpl> {
public:
  explicit RecordedShapeHandle(std::uint32_t number) : number(number) {}
  std::string debug() const override { return "Shape#" + std::to_string(number); }
  const std::uint32_t number;
};

class RecordedSyncHandle final : public SyncHandleImpl {
public:
  RecordedSyncHandle(BitmapHandle bitmap, PixelRegion region) : bitmap(std::move(bitmap)), region(region) {}
  TypeId type_id() const override { return type_id_of<RecordedSyncHandle>(); }
  BitmapHandle bitmap;
  PixelRegion region;
};

struct RegisteredShape {
  std::uint32_t number = 0;
  ShapePaths paths;
  float scale = 1.0f;
};

struct RegisteredBitmap {
  std::uint32_t number = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  BitmapFormat format = BitmapFormat::Rgba;
};

struct SubmittedFrame {
  swf::Color clear;
  std::string commands;  // dump_command_list
  std::size_t cache_entries = 0;
};

struct OffscreenRender {
  std::string bitmap;
  std::string commands;
  PixelRegion region;
};

class RecordingRenderBackend final : public RenderBackend {
public:
  explicit RecordingRenderBackend(ViewportDimensions dimensions = {550, 400, 1.0}) : dimensions_(dimensions) {}

  // Switches: whether offscreen renders and filters are offered, and whether
  // bitmap registration fails (with this error).
  bool offscreen_supported = false;
  bool filters_supported = false;
  std::optional<Error> register_bitmap_failure;
  std::optional<Error> create_texture_failure;
  std::optional<Error> update_texture_failure;
  std::optional<Error> resolve_failure;
  // When set, no Stage3D context is made and the request fails with this.
  std::optional<Error> create_context3d_failure;
  // What the Stage3D contexts made by this backend write, one line a call.
  const std::shared_ptr<Context3DLog>& context3d_log() const { return context3d_log_; }
  // When set, offscreen renders and filters paint their region of the
  // destination texture with this RGBA word (red in the low byte), so that a
  // read-back has something to bring home.
  std::optional<std::uint32_t> paint_color;
  // Bytes between the rows a read-back hands over: the region's row rounded
  // up to this many bytes.
  std::uint32_t read_back_row_alignment = 256;
  std::size_t resolved_sync_handles() const { return resolved_; }

  const std::vector<RegisteredShape>& shapes() const { return shapes_; }
  const std::vector<RegisteredBitmap>& bitmaps() const { return bitmaps_; }
  const std::vector<SubmittedFrame>& frames() const { return frames_; }
  const std::vector<OffscreenRender>& offscreen_renders() const { return offscreen_; }
  const std::vector<PixelRegion>& texture_updates() const { return updates_; }
  std::optional<StageQuality> quality() const { return quality_; }

  TypeId type_id() const override { return type_id_of<RecordingRenderBackend>(); }
  ViewportDimensions viewport_dimensions() const override { return dimensions_; }
  void set_viewport_dimensions(ViewportDimensions dimensions) override { dimensions_ = dimensions; }
  ShapeHandle register_shape(ShapePaths shape, BitmapSource& bitmap_source) override;
  ShapeHandle register_shape_with_scale(ShapePaths shape, BitmapSource& bitmap_source, float scale) override;
  std::optional<SyncHandle> render_offscreen(BitmapHandle handle, CommandList commands, StageQuality quality,
                                             PixelRegion region) override;
  std::optional<SyncHandle> apply_filter(BitmapHandle source, std::uint32_t source_x, std::uint32_t source_y,
                                         std::uint32_t source_width, std::uint32_t source_height,
                                         BitmapHandle destination, std::int32_t dest_x, std::int32_t dest_y,
                                         Filter filter) override;
  bool is_filter_supported(const Filter&) const override { return filters_supported; }
  bool is_offscreen_supported() const override { return offscreen_supported; }
  void submit_frame(swf::Color clear, CommandList commands, std::vector<BitmapCacheEntry> cache_entries) override;
  base::Result<BitmapHandle, Error> create_empty_texture(std::uint32_t width, std::uint32_t height) override;
  base::Result<BitmapHandle, Error> register_bitmap(Bitmap bitmap) override;
  base::Result<void, Error> update_texture(const BitmapHandle& handle, Bitmap bitmap, PixelRegion region) override;
  base::Result<std::unique_ptr<RenderContext3D>, Error> create_context3d(Context3DProfile profile) override;
  std::string debug_info() const override { return "Renderer: Recording"; }
  std::string_view name() const override { return "recording"; }
  void set_quality(StageQuality quality) override { quality_ = quality; }
  base::Result<PixelBenderShaderHandle, Error> compile_pixelbender_shader(const PixelBenderShader& shader) override;
  base::Result<PixelBenderOutput, Error> run_pixelbender_shader(PixelBenderShaderHandle shader,
                                                                std::span<const PixelBenderShaderArgument> arguments,
                                                                const PixelBenderTarget& target) override;
  // Calls back with the texture's pixels of the recorded region.
  base::Result<void, Error> resolve_sync_handle(SyncHandle handle, SyncCallback callback) override;

private:
  std::uint32_t next_number() { return ++counter_; }

  ViewportDimensions dimensions_;
  std::uint32_t counter_ = 0;
  std::optional<StageQuality> quality_;
  std::vector<RegisteredShape> shapes_;
  std::vector<RegisteredBitmap> bitmaps_;
  std::vector<SubmittedFrame> frames_;
  std::vector<OffscreenRender> offscreen_;
  std::vector<PixelRegion> updates_;
  std::size_t resolved_ = 0;
  std::uint32_t contexts_ = 0;
  std::shared_ptr<Context3DLog> context3d_log_ = std::make_shared<Context3DLog>();
};

// One line per command, nested lists indented by two spaces, e.g.
//   RenderShape Shape#1 matrix(1 0 0 1 20 40) cxform(256 256 256 256 0 0 0 0)
std::string dump_command_list(const CommandList& list);

}  // namespace render::testing
