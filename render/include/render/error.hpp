#pragma once
// render::Error: why a renderer operation failed. One table gives the kinds in
// their order, their debug names and their message templates.
#include <cstdint>
#include <string>
#include <string_view>

#include "swf/definitions/bitmap.hpp"

namespace render {

// X(kind, message); "{}" stands for the error's detail text.
#define OSTREL_RENDER_ERRORS(X)                                              \
  X(TooLarge, "Bitmap texture is larger than the rendering device supports") \
  X(UnknownType, "Unknown bitmap format")                                    \
  X(InvalidZlibCompression, "Invalid ZLIB compression: {}")                  \
  X(InvalidJpeg, "Invalid JPEG")                                             \
  X(InvalidPng, "Invalid PNG")                                               \
  X(InvalidGif, "Invalid GIF")                                               \
  X(EmptyGif, "Empty GIF")                                                   \
  X(UnsupportedLosslessFormat, "Unsupported DefineBitsLossless{} format {}") \
  X(UnknownHandle, "Unknown handle {}")                                      \
  X(Unimplemented, "Not yet implemented: {}")                                \
  X(EmptySize, "Texture size must be at least 1 x 1, got {}")              \
  X(PixelBender, "{}")

enum class ErrorKind : std::uint8_t {
#define OSTREL_RENDER_ERROR_ENUM(kind, message) kind,
  OSTREL_RENDER_ERRORS(OSTREL_RENDER_ERROR_ENUM)
#undef OSTREL_RENDER_ERROR_ENUM
};

std::string_view error_kind_name(ErrorKind kind);

// The lossless format's debug form: "Rgb15", "Rgb32", "ColorMap8 { num_colors: N }".
std::string lossless_format_name(const swf::BitmapFormat& format);

class Error {
public:
  static Error too_large() { return Error(ErrorKind::TooLarge, {}); }
  static Error unknown_type() { return Error(ErrorKind::UnknownType, {}); }
  // `cause` is the decoder's or inflater's own message, kept for the debug form.
  static Error invalid_zlib(std::string cause) { return Error(ErrorKind::InvalidZlibCompression, std::move(cause)); }
  static Error invalid_jpeg(std::string cause) { return Error(ErrorKind::InvalidJpeg, std::move(cause)); }
  static Error invalid_png(std::string cause) { return Error(ErrorKind::InvalidPng, std::move(cause)); }
  static Error invalid_gif(std::string cause) { return Error(ErrorKind::InvalidGif, std::move(cause)); }
  static Error empty_gif() { return Error(ErrorKind::EmptyGif, {}); }
  static Error unsupported_lossless_format(std::uint8_t version, const swf::BitmapFormat& format);
  static Error unknown_handle(std::string handle_debug) {
    return Error(ErrorKind::UnknownHandle, std::move(handle_debug));
  }
  static Error unimplemented(std::string what) { return Error(ErrorKind::Unimplemented, std::move(what)); }
  // `size` is the refused "W x H".
  static Error empty_size(std::string size) { return Error(ErrorKind::EmptySize, std::move(size)); }
  // A Pixel Bender shader that cannot be compiled or a run that cannot be carried out.
  static Error pixel_bender(std::string message) { return Error(ErrorKind::PixelBender, std::move(message)); }

  ErrorKind kind() const { return kind_; }
  // The decoder's message, the handle's description or the unimplemented text.
  const std::string& detail() const { return detail_; }
  std::uint8_t lossless_version() const { return version_; }
  const swf::BitmapFormat& lossless_format() const { return format_; }
  // The displayed message.
  std::string message() const;

  bool operator==(const Error&) const = default;

private:
  Error(ErrorKind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  ErrorKind kind_;
  std::string detail_;
  std::uint8_t version_ = 0;
  swf::BitmapFormat format_{};
};

}  // namespace render
