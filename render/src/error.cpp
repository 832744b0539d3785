/*
 * Turns error kinds into names and readable messages. One macro list fills a table of both,
 * indexed by the kind's numeric value, and message() fills in the placeholders of those kinds that
 * carry details.
 */
#include "render/error.hpp"

#include <fmt/format.h>

#include <array>

namespace render {
namespace {

struct ErrorInfo {
  std::string_view name;
  std::string_view message;
};

// Rows follow the order of the macro list, and lookups cast the kind to an index without a range
// check, so enum values must match that order.
constexpr std::array ERROR_INFO = {
#define OSTREL_RENDER_ERROR_INFO(kind, message) ErrorInfo{#kind, message},
    OSTREL_RENDER_ERRORS(OSTREL_RENDER_ERROR_INFO)
#undef OSTREL_RENDER_ERROR_INFO
};

}  // namespace

std::string_view error_kind_name(ErrorKind kind) { return ERROR_INFO[static_cast<std::size_t>(kind)].name; }

std::string lossless_format_name(const swf::BitmapFormat& format) {
  switch (format.kind) {
    case swf::BitmapFormatKind::Rgb15: return "Rgb15";
    case swf::BitmapFormatKind::Rgb32: return "Rgb32";
    // Doubled braces print as single ones: 16 colors give "ColorMap8 { num_colors: 16 }".
    case swf::BitmapFormatKind::ColorMap8: return fmt::format("ColorMap8 {{ num_colors: {} }}", format.num_colors);
  }
  return "Unknown";
}

Error Error::unsupported_lossless_format(std::uint8_t version, const swf::BitmapFormat& format) {
  // The detail text stays empty, because this kind builds its message from version and format.
  Error error(ErrorKind::UnsupportedLosslessFormat, {});
  error.version_ = version;
  error.format_ = format;
  return error;
}

std::string Error::message() const {
  const std::string_view text = ERROR_INFO[static_cast<std::size_t>(kind_)].message;
  switch (kind_) {
    case ErrorKind::InvalidZlibCompression:
    case ErrorKind::UnknownHandle:
    case ErrorKind::Unimplemented:
    case ErrorKind::EmptySize:
    // The text is chosen at run time, so fmt cannot check it while compiling. A message with
    // placeholders needs its kind listed here; the default branch returns the text unformatted.
    case ErrorKind::PixelBender: return fmt::format(fmt::runtime(text), detail_);
    case ErrorKind::UnsupportedLosslessFormat:
      return fmt::format(fmt::runtime(text), version_, lossless_format_name(format_));
    default: return std::string(text);
  }
}

}  // namespace render
