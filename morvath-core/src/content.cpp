#include "morvath/content.hpp"

#include <fmt/format.h>

#include "base/file.hpp"
#include "base/log.hpp"
#include "morvath/text.hpp"

namespace morvath {
namespace {
constexpr std::string_view kTarget = "morvath_core::view";
}

std::string_view display_name(ContentKind kind) {
  switch (kind) {
    case ContentKind::Svg:
      return "SVG Clock (metadata-driven)";
    case ContentKind::Swf:
      return "SWF Animation (Kestrune)";
    case ContentKind::Lottie:
      return "Lottie JSON Animation";
    case ContentKind::Native:
      return "Native clock face";
  }
  return "unknown";
}

base::Result<ContentKind, std::string> content_kind_from_path(std::string_view path) {
  std::string lower = text::to_lower(path);
  std::string_view name = lower;
  if (name.size() >= 4) {
    if (name.ends_with(".svg")) return ContentKind::Svg;
    if (name.ends_with(".swf")) return ContentKind::Swf;
    if (name.ends_with(".json") || name.ends_with(".lottie")) return ContentKind::Lottie;
  }
  return std::unexpected(fmt::format("Unsupported file format: {}. Supported: .svg, .swf", path));
}

base::Result<std::string, std::string> read_text_file(const std::string& path) {
  auto read = base::read_file_bounded(path, kMaxFaceFileBytes);
  if (!read) return std::unexpected(std::move(read.error().message));
  return std::move(*read);
}

Content Content::from_bytes(std::span<const std::uint8_t> bytes) {
  base::log::info(kTarget, "Detected format: {}", display_name(ContentKind::Swf));
  base::log::info(kTarget, "Embedded SWF: {} bytes", bytes.size());
  return Content{source::Bytes{bytes}, ContentKind::Swf};
}

base::Result<Content, std::string> Content::from_file(std::string path) {
  auto kind = content_kind_from_path(path);
  if (!kind) return std::unexpected(kind.error());
  base::log::info(kTarget, "Detected format: {}", display_name(*kind));
  return Content{source::File{std::move(path)}, *kind};
}

Content Content::native(NativeRendererFactory factory) {
  return Content{source::Native{std::move(factory)}, ContentKind::Native};
}

}  // namespace morvath
