#include "render/recording_backend.hpp"

#include <fmt/format.h>

namespace render::testing {
namespace {

std::string handle_name(const std::shared_ptr<BitmapHandleImpl>& h) { return h ? h->debug() : "none"; }

std::string matrix_text(const Matrix& m) {
  return fmt::format("matrix({} {} {} {} {} {})", m.a, m.b, m.c, m.d, m.tx.value, m.ty.value);
}

std::string transform_text(const Transform& t) {
  const swf::ColorTransform& c = t.color_transform;
  return fmt::format("{} cxform({} {} {} {} {} {} {} {})", matrix_text(t.matrix), c.r_multiply.raw, c.g_multiply.raw,
                     c.b_multiply.raw, c.a_multiply.raw, c.r_add, c.g_add, c.b_add, c.a_add);
}

std::string color_text(swf::Color c) { return fmt::format("rgba({} {} {} {})", c.r, c.g, c.b, c.a); }

void dump(const CommandList& list, int depth, std::string& out) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  for (const Command& command : list.commands()) {
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, RenderBitmap>) {
            out += fmt::format("{}RenderBitmap {} {} smoothing={} snapping={}\n", indent, handle_name(c.bitmap),
                               transform_text(c.transform), c.smoothing, static_cast<int>(c.pixel_snapping));
          } else if constexpr (std::is_same_v<T, RenderStage3D>) {
            out += fmt::format("{}RenderStage3D {} {}\n", indent, handle_name(c.bitmap), transform_text(c.transform));
          } else if constexpr (std::is_same_v<T, RenderShape>) {
            out += fmt::format("{}RenderShape {} {}\n", indent, c.shape ? c.shape->debug() : "none",
                               transform_text(c.transform));
          } else if constexpr (std::is_same_v<T, RenderAlphaMask>) {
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

std::string dump_command_list(const CommandList& list) {
  std::string out;
  dump(list, 0, out);
  return out;
}

ShapeHandle RecordingRenderBackend::register_shape(ShapePaths shape, BitmapSource& bitmap_source) {
  return register_shape_with_scale(std::move(shape), bitmap_source, 1.0f);
}

ShapeHandle RecordingRenderBackend::register_shape_with_scale(ShapePaths shape, BitmapSource&, float scale) {
  const std::uint32_t number = next_number();
  shapes_.push_back(RegisteredShape{number, std::move(shape), scale});
  return std::make_shared<RecordedShapeHandle>(number);
}

std::optional<SyncHandle> RecordingRenderBackend::render_offscreen(BitmapHandle handle, CommandList commands,
                                                                   StageQuality, PixelRegion region) {
  if (!offscreen_supported) return std::nullopt;
  offscreen_.push_back(OffscreenRender{handle_name(handle), dump_command_list(commands), region});
  return std::make_unique<RecordedSyncHandle>(std::move(handle), region);
}

std::optional<SyncHandle> RecordingRenderBackend::apply_filter(BitmapHandle, std::uint32_t, std::uint32_t,
                                                               std::uint32_t width, std::uint32_t height,
                                                               BitmapHandle destination, std::int32_t, std::int32_t,
                                                               Filter) {
  if (!filters_supported) return std::nullopt;
  return std::make_unique<RecordedSyncHandle>(std::move(destination), PixelRegion{0, 0, width, height});
}

void RecordingRenderBackend::submit_frame(swf::Color clear, CommandList commands,
                                          std::vector<BitmapCacheEntry> cache_entries) {
  frames_.push_back(SubmittedFrame{clear, dump_command_list(commands), cache_entries.size()});
}

base::Result<BitmapHandle, Error> RecordingRenderBackend::create_empty_texture(std::uint32_t width,
                                                                               std::uint32_t height) {
  if (create_texture_failure) return std::unexpected(*create_texture_failure);
  const std::uint32_t number = next_number();
  bitmaps_.push_back(RegisteredBitmap{number, width, height, BitmapFormat::Rgba});
  return std::make_shared<RecordedBitmapHandle>(number, width, height);
}

base::Result<BitmapHandle, Error> RecordingRenderBackend::register_bitmap(Bitmap bitmap) {
  if (register_bitmap_failure) return std::unexpected(*register_bitmap_failure);
  const std::uint32_t number = next_number();
  bitmaps_.push_back(RegisteredBitmap{number, bitmap.width(), bitmap.height(), bitmap.format()});
  return std::make_shared<RecordedBitmapHandle>(number, bitmap.width(), bitmap.height());
}

base::Result<void, Error> RecordingRenderBackend::update_texture(const BitmapHandle& handle, Bitmap,
                                                                 PixelRegion region) {
  if (!handle || handle->type_id() != type_id_of<RecordedBitmapHandle>()) {
    return std::unexpected(Error::unknown_handle(handle ? handle->debug() : "none"));
  }
  updates_.push_back(region);
  return {};
}

base::Result<std::unique_ptr<RenderContext3D>, Error> RecordingRenderBackend::create_context3d(Context3DProfile) {
  return std::unexpected(Error::unimplemented("createContext3D"));
}

base::Result<PixelBenderShaderHandle, Error> RecordingRenderBackend::compile_pixelbender_shader(
    const PixelBenderShader&) {
  return std::unexpected(Error::unimplemented("Pixel bender shader compilation"));
}

base::Result<PixelBenderOutput, Error> RecordingRenderBackend::run_pixelbender_shader(
    PixelBenderShaderHandle, std::span<const PixelBenderShaderArgument>, const PixelBenderTarget&) {
  return std::unexpected(Error::unimplemented("Pixel bender shader"));
}

base::Result<void, Error> RecordingRenderBackend::resolve_sync_handle(SyncHandle handle, SyncCallback callback) {
  auto& sync = downcast_handle<RecordedSyncHandle>(*handle);
  const std::uint32_t width = sync.region.x_max - sync.region.x_min;
  const std::uint32_t height = sync.region.y_max - sync.region.y_min;
  const std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4, 0);
  callback(pixels, width * 4);
  return {};
}

}  // namespace render::testing
