#pragma once
// RenderBackend: the one interface through which the engine draws. The player
// holds one for its whole life; shapes and bitmaps are registered once and
// drawn by handle; each frame ends with one submit_frame. All calls come from
// the player's thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "render/bitmap.hpp"
#include "render/bitmap_source.hpp"
#include "render/command_list.hpp"
#include "render/context3d.hpp"
#include "render/error.hpp"
#include "render/filters.hpp"
#include "render/handles.hpp"
#include "render/pixel_region.hpp"
#include "render/pixel_bender.hpp"
#include "render/shape_paths.hpp"
#include "swf/types.hpp"

namespace render {

struct ViewportDimensions {
  std::uint32_t width = 0;    // physical pixels
  std::uint32_t height = 0;   // physical pixels
  double scale_factor = 1.0;  // physical pixels per logical pixel
  bool operator==(const ViewportDimensions&) const = default;
};

// In this order: the GPU backend derives its sample count from the value.
enum class StageQuality : std::uint8_t {
  Low,
  Medium,
  High,
  Best,
  High8x8,
  High8x8Linear,
  High16x16,
  High16x16Linear,
};

// One cached bitmap to redraw this frame.
struct BitmapCacheEntry {
  BitmapHandle handle;
  CommandList commands{};
  swf::Color clear{0, 0, 0, 0};  // the object's opaque background, or transparent black
  std::vector<Filter> filters{};  // applied after the commands
};

struct PixelBenderTargetBytes {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// Render into that bitmap's texture, or into a new texture only read back.
using PixelBenderTarget = std::variant<BitmapHandle, PixelBenderTargetBytes>;
// A read-back for a bitmap target, the rendered bytes (row after row) for a byte target.
using PixelBenderOutput = std::variant<SyncHandle, std::vector<std::uint8_t>>;

// Called once with the pixels (RGBA bytes) and the row stride in bytes.
using SyncCallback = std::function<void(std::span<const std::uint8_t> rgba, std::uint32_t stride)>;

class RenderBackend {
public:
  virtual ~RenderBackend() = default;

  // The concrete backend's identity, so the holder of the interface can reach it.
  virtual TypeId type_id() const = 0;

  virtual ViewportDimensions viewport_dimensions() const = 0;
  virtual void set_viewport_dimensions(ViewportDimensions dimensions) = 0;
  // The window system lost the picture last presented (a window shown or
  // uncovered after its frame was drawn): the next frame is shown whole, not
  // only where it differs from the last one.
  virtual void picture_lost() {}
  // The host's check during the backend's long steps (tessellating a huge
  // shape): asked between short pieces of the work, true stops the step there
  // and what was done so far is kept. Unset by default: nothing is asked.
  // Backends that do no long work ignore it.
  virtual void set_work_interrupt(std::function<bool()> interrupt) { (void)interrupt; }
  // register_shape_with_scale at scale 1.0.
  virtual ShapeHandle register_shape(ShapePaths shape, BitmapSource& bitmap_source) = 0;
  virtual ShapeHandle register_shape_with_scale(ShapePaths shape, BitmapSource& bitmap_source, float scale) = 0;
  // None when nothing was drawn.
  virtual std::optional<SyncHandle> render_offscreen(BitmapHandle handle, CommandList commands, StageQuality quality,
                                                     PixelRegion region) = 0;
  // None means not done: the caller logs "BitmapData.apply_filter: Renderer not yet implemented".
  virtual std::optional<SyncHandle> apply_filter(BitmapHandle source, std::uint32_t source_x, std::uint32_t source_y,
                                                 std::uint32_t source_width, std::uint32_t source_height,
                                                 BitmapHandle destination, std::int32_t dest_x, std::int32_t dest_y,
                                                 Filter filter) = 0;
  virtual bool is_filter_supported(const Filter& filter) const = 0;
  virtual bool is_offscreen_supported() const = 0;
  virtual void submit_frame(swf::Color clear, CommandList commands, std::vector<BitmapCacheEntry> cache_entries) = 0;
  // TooLarge beyond the device's limit.
  virtual base::Result<BitmapHandle, Error> create_empty_texture(std::uint32_t width, std::uint32_t height) = 0;
  virtual base::Result<BitmapHandle, Error> register_bitmap(Bitmap bitmap) = 0;
  // The bitmap holds the whole image; only the region is uploaded.
  virtual base::Result<void, Error> update_texture(const BitmapHandle& handle, Bitmap bitmap, PixelRegion region) = 0;
  virtual base::Result<std::unique_ptr<RenderContext3D>, Error> create_context3d(Context3DProfile profile) = 0;
  // Lines describing the backend; the first is "Renderer: " and its kind.
  virtual std::string debug_info() const = 0;
  virtual std::string_view name() const = 0;
  virtual void set_quality(StageQuality quality) = 0;
  virtual base::Result<PixelBenderShaderHandle, Error> compile_pixelbender_shader(const PixelBenderShader& shader) = 0;
  virtual base::Result<PixelBenderOutput, Error> run_pixelbender_shader(
      PixelBenderShaderHandle shader, std::span<const PixelBenderShaderArgument> arguments,
      const PixelBenderTarget& target) = 0;
  // Waits for the copy and calls the callback once with the pixels.
  virtual base::Result<void, Error> resolve_sync_handle(SyncHandle handle, SyncCallback callback) = 0;
};

// The concrete backend behind the interface, if it is of that type.
template <class Concrete>
Concrete* backend_as(RenderBackend& backend) {
  return backend.type_id() == type_id_of<Concrete>() ? static_cast<Concrete*>(&backend) : nullptr;
}

}  // namespace render
