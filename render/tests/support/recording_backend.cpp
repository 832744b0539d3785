/*
 * Stands in for a real renderer in tests: it records what it is asked to do and keeps textures as
 * plain RGBA bytes in memory. Command lists are turned into indented text and not drawn, while an
 * optional paint color fills the target region so that a later read-back has something to show.
 * Rendering and filtering return a sync handle, and resolving it copies the pixels out through a
 * callback. Tests can set failures or switch features off, and each call checks those settings for
 * itself.
 */
#include "render/recording_backend.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace render::testing {
namespace {

std::string handle_name(const std::shared_ptr<BitmapHandleImpl>& h) { return h ? h->debug() : "none"; }

// Gives null for an empty handle and for one made by another backend. The type check must come
// before the static_cast, which verifies nothing itself. The pointer is borrowed and lives only as
// long as the handle.
RecordedBitmapHandle* recorded(const BitmapHandle& handle) {
  if (!handle || handle->type_id() != type_id_of<RecordedBitmapHandle>()) return nullptr;
  return static_cast<RecordedBitmapHandle*>(handle.get());
}

// The region is a copy, so clamping it here keeps writes inside the texture and leaves the
// caller's recorded region as it was requested.
void paint(RecordedBitmapHandle& texture, PixelRegion region, std::uint32_t rgba) {
  region.clamp(texture.width, texture.height);
  for (std::uint32_t y = region.y_min; y < region.y_max; ++y) {
    for (std::uint32_t x = region.x_min; x < region.x_max; ++x) {
      // Widened to size_t before multiplying, so large textures do not overflow 32 bits. In a
      // texture 4 wide, pixel (2, 1) starts at (1 * 4 + 2) * 4 = 24.
      const std::size_t at = (std::size_t{y} * texture.width + x) * 4;
      // The lowest byte is red and the highest alpha: 0xFF0000FF gives the bytes 255, 0, 0, 255,
      // which is opaque red.
      for (int i = 0; i < 4; ++i) texture.pixels[at + i] = static_cast<std::uint8_t>(rgba >> (8 * i));
    }
  }
}

std::string matrix_text(const Matrix& m) {
  return fmt::format("matrix({} {} {} {} {} {})", m.a, m.b, m.c, m.d, m.tx.value, m.ty.value);
}

std::string transform_text(const Transform& t) {
  const swf::ColorTransform& c = t.color_transform;
  return fmt::format("{} cxform({} {} {} {} {} {} {} {})", matrix_text(t.matrix), c.r_multiply.raw, c.g_multiply.raw,
                     c.b_multiply.raw, c.a_multiply.raw, c.r_add, c.g_add, c.b_add, c.a_add);
}

std::string color_text(swf::Color c) { return fmt::format("rgba({} {} {} {})", c.r, c.g, c.b, c.a); }

// Appends one line per command, indented by two spaces per level. Masks and blends hold command
// lists of their own, which are dumped by recursion one level deeper. Tests may compare this text,
// so a change in format changes their expected strings.
void dump(const CommandList& list, int depth, std::string& out) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  for (const Command& command : list.commands()) {
    // The cast at the end passes the command as its variant base, which is the type std::visit
    // works on.
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          // The branches must be if constexpr, as each command type has different members and a
          // plain if would have to compile all of them for each type.
          if constexpr (std::is_same_v<T, RenderBitmap>) {
            out += fmt::format("{}RenderBitmap {} {} smoothing={} snapping={}\n", indent, handle_name(c.bitmap),
                               transform_text(c.transform), c.smoothing, static_cast<int>(c.pixel_snapping));
          } else if constexpr (std::is_same_v<T, RenderStage3D>) {
            out += fmt::format("{}RenderStage3D {} {}\n", indent, handle_name(c.bitmap), transform_text(c.transform));
          } else if constexpr (std::is_same_v<T, RenderShape>) {
            out += fmt::format("{}RenderShape {} {}\n", indent, c.shape ? c.shape->debug() : "none",
                               transform_text(c.transform));
          } else if constexpr (std::is_same_v<T, RenderAlphaMask>) {
            // Both halves get a heading at the same depth, so the text shows which commands belong
            // to the maskee and which to the masker.
            out += indent + "RenderAlphaMask maskee\n";
            dump(c.maskee, depth + 1, out);
            out += indent + "RenderAlphaMask masker\n";
            dump(c.masker, depth + 1, out);
          } else if constexpr (std::is_same_v<T, DrawRect>) {
            out += fmt::format("{}DrawRect {} {}\n", indent, color_text(c.color), matrix_text(c.matrix));
          } else if constexpr (std::is_same_v<T, DrawLine>) {
            out += fmt::format("{}DrawLine {} {}\n", indent, color_text(c.color), matrix_text(c.matrix));
          } else if constexpr (std::is_same_v<T, DrawLineRect>) {
            out += fmt::format("{}DrawLineRect {} {}\n", indent, color_text(c.color), matrix_text(c.matrix));
          } else if constexpr (std::is_same_v<T, PushMask>) {
            out += indent + "PushMask\n";
          } else if constexpr (std::is_same_v<T, ActivateMask>) {
            out += indent + "ActivateMask\n";
          } else if constexpr (std::is_same_v<T, DeactivateMask>) {
            out += indent + "DeactivateMask\n";
          } else if constexpr (std::is_same_v<T, PopMask>) {
            out += indent + "PopMask\n";
          } else {
            // This last branch takes whatever was not matched above and expects a mode and a
            // command list. A new command type without those members fails to compile here until
            // it gets its own branch. A mode that is not a built-in one is printed as just
            // "shader".
            const std::string mode = std::holds_alternative<swf::BlendMode>(c.mode)
                                         ? std::string(swf::blend_mode_name(std::get<swf::BlendMode>(c.mode)))
                                         : "shader";
            out += fmt::format("{}Blend {}\n", indent, mode);
            dump(c.commands, depth + 1, out);
          }
        },
        static_cast<const CommandVariant&>(command));
  }
}

}  // namespace

// Packs the bytes in the same order as paint unpacks them, so a painted color reads back as the
// same number. There is no range check: x and y must lie inside the texture.
std::uint32_t RecordedBitmapHandle::pixel(std::uint32_t x, std::uint32_t y) const {
  const std::size_t at = (std::size_t{y} * width + x) * 4;
  return std::uint32_t{pixels[at]} | (std::uint32_t{pixels[at + 1]} << 8) | (std::uint32_t{pixels[at + 2]} << 16) |
         (std::uint32_t{pixels[at + 3]} << 24);
}

std::string dump_command_list(const CommandList& list) {
  std::string out;
  dump(list, 0, out);
  return out;
}

ShapeHandle RecordingRenderBackend::register_shape(ShapePaths shape, BitmapSource& bitmap_source) {
  return register_shape_with_scale(std::move(shape), bitmap_source, 1.0f);
}

ShapeHandle RecordingRenderBackend::register_shape_with_scale(ShapePaths shape, BitmapSource&, float scale) {
  // Shapes, textures and bitmaps all take their number from next_number. The same number goes into
  // the record and the handle, so a test can match one with the other.
  const std::uint32_t number = next_number();
  shapes_.push_back(RegisteredShape{number, std::move(shape), scale});
  return std::make_shared<RecordedShapeHandle>(number);
}

std::optional<SyncHandle> RecordingRenderBackend::render_offscreen(BitmapHandle handle, CommandList commands,
                                                                   StageQuality, PixelRegion region) {
  // Returns before anything is recorded, so an unsupported render leaves no trace in the list.
  if (!offscreen_supported) return std::nullopt;
  offscreen_.push_back(OffscreenRender{handle_name(handle), dump_command_list(commands), region});
  // Skipped for an empty or foreign handle and when no paint color is set; the render is still
  // recorded and a sync handle still returned.
  if (auto* texture = recorded(handle); texture && paint_color) paint(*texture, region, *paint_color);
  // The handle is moved away last because the name and the texture lookup above still need it.
  return std::make_unique<RecordedSyncHandle>(std::move(handle), region);
}

std::optional<SyncHandle> RecordingRenderBackend::apply_filter(BitmapHandle, std::uint32_t, std::uint32_t,
                                                               std::uint32_t width, std::uint32_t height,
                                                               BitmapHandle destination, std::int32_t, std::int32_t,
                                                               Filter) {
  if (!filters_supported) return std::nullopt;
  // The unnamed parameters play no part, so the region starts at (0, 0) with the given size
  // wherever the filter was meant to write. The call adds no record; its effect shows through the
  // paint and the returned handle.
  const PixelRegion region{0, 0, width, height};
  if (auto* texture = recorded(destination); texture && paint_color) paint(*texture, region, *paint_color);
  return std::make_unique<RecordedSyncHandle>(std::move(destination), region);
}

void RecordingRenderBackend::submit_frame(swf::Color clear, CommandList commands,
                                          std::vector<BitmapCacheEntry> cache_entries) {
  // Only the number of cache entries is kept, not their contents.
  frames_.push_back(SubmittedFrame{clear, dump_command_list(commands), cache_entries.size()});
}

base::Result<BitmapHandle, Error> RecordingRenderBackend::create_empty_texture(std::uint32_t width,
                                                                               std::uint32_t height) {
  // The failure is not cleared, so later calls fail too until the test resets it. A failed call
  // takes no number and adds no record.
  if (create_texture_failure) return std::unexpected(*create_texture_failure);
  const std::uint32_t number = next_number();
  bitmaps_.push_back(RegisteredBitmap{number, width, height, BitmapFormat::Rgba});
  return std::make_shared<RecordedBitmapHandle>(number, width, height);
}

base::Result<BitmapHandle, Error> RecordingRenderBackend::register_bitmap(Bitmap bitmap) {
  if (register_bitmap_failure) return std::unexpected(*register_bitmap_failure);
  const std::uint32_t number = next_number();
  // Size and format are read here and for the handle below, before the bitmap is moved into the
  // conversion.
  bitmaps_.push_back(RegisteredBitmap{number, bitmap.width(), bitmap.height(), bitmap.format()});
  auto handle = std::make_shared<RecordedBitmapHandle>(number, bitmap.width(), bitmap.height());
  // Other formats are still registered, but their handle keeps the pixels it was created with.
  if (bitmap.format() == BitmapFormat::Rgb || bitmap.format() == BitmapFormat::Rgba) {
    const Bitmap rgba = std::move(bitmap).to_rgba();
    const auto data = rgba.data();
    // Copies the shorter of the two lengths, so neither buffer is overrun if they differ.
    std::copy_n(data.begin(), std::min(data.size(), handle->pixels.size()), handle->pixels.begin());
  }
  return handle;
}

base::Result<void, Error> RecordingRenderBackend::update_texture(const BitmapHandle& handle, Bitmap bitmap,
                                                                 PixelRegion region) {
  auto* texture = recorded(handle);
  if (!texture) return std::unexpected(Error::unknown_handle(handle ? handle->debug() : "none"));
  // Recorded as requested, before clamping and before the configured failure is returned. A failed
  // update therefore still appears in the list, while one on an unknown handle does not.
  updates_.push_back(region);
  if (update_texture_failure) return std::unexpected(*update_texture_failure);
  const auto data = bitmap.data();
  // The bitmap must be RGBA, as wide as the texture, and large enough to cover all of it. Anything
  // else reports success but leaves the pixels unchanged.
  if (bitmap.format() != BitmapFormat::Rgba || bitmap.width() != texture->width ||
      data.size() < std::size_t{texture->width} * texture->height * 4) {
    return {};
  }
  region.clamp(texture->width, texture->height);
  for (std::uint32_t y = region.y_min; y < region.y_max; ++y) {
    // One offset serves both buffers because they have the same width: the bitmap is a full image
    // and not a cut-out of the region. With width 8, x_min 2 and row 1 it is (8 + 2) * 4 = 40.
    const std::size_t from = (std::size_t{y} * texture->width + region.x_min) * 4;
    std::copy_n(data.begin() + from, std::size_t{region.width()} * 4, texture->pixels.begin() + from);
  }
  return {};
}

base::Result<std::unique_ptr<RenderContext3D>, Error> RecordingRenderBackend::create_context3d(
    Context3DProfile profile) {
  if (create_context3d_failure) return std::unexpected(*create_context3d_failure);
  // The counter goes up only after the failure check, so a refused context does not use up a
  // number.
  return std::make_unique<RecordingContext3D>(++contexts_, profile, context3d_log_);
}

base::Result<PixelBenderShaderHandle, Error> RecordingRenderBackend::compile_pixelbender_shader(
    const PixelBenderShader&) {
  // Always an error, so callers under test have to take their path for missing shader support.
  return std::unexpected(Error::unimplemented("Pixel bender shader compilation"));
}

base::Result<PixelBenderOutput, Error> RecordingRenderBackend::run_pixelbender_shader(
    PixelBenderShaderHandle, std::span<const PixelBenderShaderArgument>, const PixelBenderTarget&) {
  return std::unexpected(Error::unimplemented("Pixel bender shader"));
}

base::Result<void, Error> RecordingRenderBackend::resolve_sync_handle(SyncHandle handle, SyncCallback callback) {
  // The handle must come from this backend, since its concrete type is assumed and not looked up
  // as in recorded.
  auto& sync = downcast_handle<RecordedSyncHandle>(*handle);
  // On failure the callback is not called and the resolve is not counted.
  if (resolve_failure) return std::unexpected(*resolve_failure);
  ++resolved_;
  const PixelRegion region = sync.region;
  const std::uint32_t width = region.width();
  // An alignment of zero is treated as 1, which avoids a division by zero below.
  const std::uint32_t align = std::max<std::uint32_t>(read_back_row_alignment, 1);
  // Rounds the row size up to a multiple of the alignment. A width of 3 is 12 bytes: with
  // alignment 256 it becomes (12 + 255) / 256 * 256 = 256, and with alignment 1 it stays 12.
  const std::uint32_t stride = (width * 4 + align - 1) / align * align;
  // Starts as zeros, which is what remains in the row padding, in parts of the region outside the
  // texture, and everywhere if the handle is not a recorded one.
  std::vector<std::uint8_t> pixels(std::size_t{stride} * region.height(), 0);
  // Pixels are read now and not when the render was requested, so paints or updates made in
  // between are included.
  if (const auto* texture = recorded(sync.bitmap)) {
    for (std::uint32_t y = region.y_min; y < std::min(region.y_max, texture->height); ++y) {
      for (std::uint32_t x = region.x_min; x < std::min(region.x_max, texture->width); ++x) {
        const std::size_t from = (std::size_t{y} * texture->width + x) * 4;
        // The source offset counts from the texture's corner and the target offset from the
        // region's, and target rows advance by the padded stride.
        const std::size_t to = std::size_t{y - region.y_min} * stride + std::size_t{x - region.x_min} * 4;
        std::copy_n(texture->pixels.begin() + from, 4, pixels.begin() + to);
      }
    }
  }
  // The buffer is local and goes away on return, so a callback that needs the pixels later must
  // copy them. It also needs the stride to step over the padding.
  callback(pixels, stride);
  return {};
}

}  // namespace render::testing
