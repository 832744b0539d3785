// Natives of flash.display3D.textures: Texture, CubeTexture and
// RectangleTexture share the bitmap upload and the byte-array upload; only
// the layer (a cube's side) and their stubs differ.
#include "base/log.hpp"
#include "core/avm2/bitmap_data_object.hpp"
#include "core/avm2/globals/display3d.hpp"
#include "../display3d_support.hpp"

namespace kestrune::avm2::globals::flash::display3d::textures {

namespace {

// The class names under which the stub tracker records a partly supported call; kLog below is the
// log channel for the format warning.
constexpr std::string_view kTexture = "flash.display3D.textures.Texture";
constexpr std::string_view kCubeTexture = "flash.display3D.textures.CubeTexture";
constexpr std::string_view kLog = "kestrune_core::avm2::globals::flash::display3D::textures::texture";

// A host-side internal error, not one of the numbered errors that error_messages builds. Callers
// wrap it in std::unexpected themselves.
Error compressed_not_built(Context&) {
  return Error::internal_from_str("Support for compressed textures not compiled in.");
}

// The source's pixels, brought up to date from the GPU first.
Result<Value> bitmap_upload(Context& cx, TextureObject texture, const Value& source, std::uint32_t layer) {
  // Null and a value of another class both end in TypeError #2007 here, so callers need no type
  // check of their own.
  const auto bitmap = BitmapDataObject::from(source);
  if (!bitmap) return std::unexpected(error_messages::make_error_2007(cx, "source"));
  const auto& store = (*bitmap)->bitmap_data();
  // A BitmapData object that holds no store uploads nothing and the call still succeeds.
  if (!store) return Value();
  // The sync has to come before the read, or pixels drawn on the GPU would be missing from the
  // upload. Without a player or backend the step is skipped and the pixels go out as the store has
  // them.
  if (render::RenderBackend* backend = cx.player ? cx.player->render_backend() : nullptr) store->sync(*backend);
  const auto pixels = store->read();
  texture->context3d.upload_texture_from_bitmap_data(cx.mc, *pixels, texture, layer);
  return Value();
}

// The texture's width x height groups of four bytes (b0, b1, b2, b3) make
// the pixels b3 << 24 | b0 << 16 | b1 << 8 | b2 of a transparent bitmap,
// unpremultiplied; stored with red low, that bitmap's bytes are the array's
// bytes as they come, so they go to the texture without the bitmap.
Result<Value> byte_array_upload(Context& cx, TextureObject texture, const Value& data, std::uint32_t offset,
                                std::uint32_t layer, std::uint32_t miplevel) {
  // The order of the checks decides the outcome: a wrong data argument throws even for a nonzero
  // miplevel, while an array that is too short goes unnoticed when the miplevel or the format has
  // already ended the call.
  const auto array = byte_array_arg(data);
  if (!array) return std::unexpected(error_messages::make_error_2007(cx, "data"));
  if (miplevel != 0) {
    stub(cx, kTexture, "uploadFromByteArray", "with miplevel != 0");
    return Value();
  }
  if (texture->format != render::Context3DTextureFormat::Bgra) {
    base::log::warn(kLog, "uploadFromByteArray with unsupported format: {}",
                    enum_names::texture_format_engine_name(texture->format));
    return Value();
  }
  // The texture, not the caller, sets how much is read: 64 x 32 needs 8192 bytes, so with offset
  // 16 the array must hold at least 8208; bytes beyond that are ignored. The product is widened to
  // 64 bits first, since 32 bits would wrap for large sizes.
  const std::uint32_t width = texture->texture->width();
  const std::uint32_t height = texture->texture->height();
  // Short data is the end of the array, as for the buffer uploads.
  auto bytes = bytes_from(*array, offset, std::uint64_t{width} * height * 4);
  if (!bytes) return std::unexpected(end_of_file(cx));
  // The command takes over the copied bytes, so later changes to the script's array do not reach
  // it.
  texture->context3d.process(
      cx.mc, render::context3d_command::CopyBitmapToTexture{texture->texture, std::move(*bytes), width, height, layer});
  return Value();
}

// Runs f at once on the receiver's texture, which is why the callers' lambdas may capture by
// reference. A receiver that is no texture returns an empty Value before an argument is looked at.
template <class F>
Result<Value> on_texture(const Value& receiver, F&& f) {
  const auto texture = TextureObject::from(receiver);
  if (!texture) return Value();
  return f(*texture);
}

// Coercion can fail, so callers unwrap the result with OSTREL_TRY; the order of those calls is the
// order in which argument errors surface.
Result<std::uint32_t> u32_arg(Context& cx, std::span<const Value> args, std::size_t i) {
  return arg(args, i).coerce_to_u32(cx);
}

}  // namespace

namespace texture {

Result<Value> upload_from_bitmap_data(Context& cx, Value receiver, std::span<const Value> args) {
  return on_texture(receiver, [&](TextureObject texture) -> Result<Value> {
    // Tested ahead of the miplevel so that a null source throws even when the level would end the
    // call quietly. A non-null value of the wrong class is caught only in bitmap_upload, thus only
    // at miplevel 0.
    if (arg(args, 0).is_null_or_undefined()) return std::unexpected(error_messages::make_error_2007(cx, "source"));
    const std::uint32_t miplevel = OSTREL_TRY(u32_arg(cx, args, 1));
    if (miplevel != 0) {
      stub(cx, kTexture, "uploadFromBitmapData", "with miplevel != 0");
      return Value();
    }
    return bitmap_upload(cx, texture, arg(args, 0), 0);
  });
}

Result<Value> upload_from_byte_array(Context& cx, Value receiver, std::span<const Value> args) {
  return on_texture(receiver, [&](TextureObject texture) -> Result<Value> {
    // Both numbers are coerced before the data is checked, so a failing coercion wins over the
    // null-data error.
    const std::uint32_t offset = OSTREL_TRY(u32_arg(cx, args, 1));
    const std::uint32_t miplevel = OSTREL_TRY(u32_arg(cx, args, 2));
    return byte_array_upload(cx, texture, arg(args, 0), offset, 0, miplevel);
  });
}

Result<Value> upload_compressed_texture_from_byte_array_internal(Context& cx, Value receiver,
                                                                 std::span<const Value> args) {
  return on_texture(receiver, [&](TextureObject texture) -> Result<Value> {
    if (!byte_array_arg(arg(args, 0))) return std::unexpected(error_messages::make_error_2007(cx, "data"));
    using F = render::Context3DTextureFormat;
    // No path here uploads anything: these two formats throw the internal error, the others record
    // a stub and return normally. The offset argument is not read.
    if (texture->format == F::Bgra || texture->format == F::CompressedAlpha)
      return std::unexpected(compressed_not_built(cx));
    stub(cx, kTexture, "uploadCompressedTextureFromByteArray", "with unsupported format");
    return Value();
  });
}

}  // namespace texture

namespace cube_texture {

Result<Value> upload_from_bitmap_data(Context& cx, Value receiver, std::span<const Value> args) {
  return on_texture(receiver, [&](TextureObject texture) -> Result<Value> {
    if (arg(args, 0).is_null_or_undefined()) return std::unexpected(error_messages::make_error_2007(cx, "source"));
    // The side becomes the layer of the upload; the 2D and rectangle textures pass 0 there.
    const std::uint32_t side = OSTREL_TRY(u32_arg(cx, args, 1));
    const std::uint32_t miplevel = OSTREL_TRY(u32_arg(cx, args, 2));
    if (miplevel != 0) {
      stub(cx, kCubeTexture, "uploadFromBitmapData", "with miplevel != 0");
      return Value();
    }
    // The side is not checked here: the context refuses a layer it lacks.
    return bitmap_upload(cx, texture, arg(args, 0), side);
  });
}

Result<Value> upload_from_byte_array(Context& cx, Value receiver, std::span<const Value> args) {
  return on_texture(receiver, [&](TextureObject texture) -> Result<Value> {
    // byte_array_upload repeats this test; making it here first puts the null-data error ahead of
    // errors from coercing the three numbers.
    if (!byte_array_arg(arg(args, 0))) return std::unexpected(error_messages::make_error_2007(cx, "data"));
    const std::uint32_t offset = OSTREL_TRY(u32_arg(cx, args, 1));
    const std::uint32_t side = OSTREL_TRY(u32_arg(cx, args, 2));
    const std::uint32_t miplevel = OSTREL_TRY(u32_arg(cx, args, 3));
    // Recorded even when the upload below goes through.
    stub(cx, kCubeTexture, "uploadFromByteArray");
    return byte_array_upload(cx, texture, arg(args, 0), offset, side, miplevel);
  });
}

Result<Value> upload_compressed_texture_from_byte_array(Context& cx, Value receiver, std::span<const Value> args) {
  return on_texture(receiver, [&](TextureObject texture) -> Result<Value> {
    if (!byte_array_arg(arg(args, 0))) return std::unexpected(error_messages::make_error_2007(cx, "data"));
    stub(cx, kCubeTexture, "uploadCompressedTextureFromByteArray");
    // Boolean coercion cannot fail, hence no OSTREL_TRY. The flag only adds a second stub entry
    // and does not change the result.
    if (arg(args, 2).coerce_to_boolean()) stub(cx, kCubeTexture, "uploadCompressedTextureFromByteArray", "with async");
    // Only Bgra reaches the internal error here; CompressedAlpha, which throws for a 2D texture,
    // takes the stub path.
    if (texture->format != render::Context3DTextureFormat::Bgra) {
      stub(cx, kCubeTexture, "uploadCompressedTextureFromByteArray", "with unsupported format");
      return Value();
    }
    return std::unexpected(compressed_not_built(cx));
  });
}

}  // namespace cube_texture

namespace rectangle_texture {

Result<Value> upload_from_bitmap_data(Context& cx, Value receiver, std::span<const Value> args) {
  // The lambda can leave out its return type because its one return is already a Result<Value>;
  // the others mix std::unexpected with Value() and must spell it out.
  return on_texture(receiver, [&](TextureObject texture) { return bitmap_upload(cx, texture, arg(args, 0), 0); });
}

Result<Value> upload_from_byte_array(Context& cx, Value receiver, std::span<const Value> args) {
  return on_texture(receiver, [&](TextureObject texture) -> Result<Value> {
    const std::uint32_t offset = OSTREL_TRY(u32_arg(cx, args, 1));
    // The fixed miplevel 0 means the stub branch of byte_array_upload is not taken from here.
    return byte_array_upload(cx, texture, arg(args, 0), offset, 0, 0);
  });
}

}  // namespace rectangle_texture

}  // namespace kestrune::avm2::globals::flash::display3d::textures
