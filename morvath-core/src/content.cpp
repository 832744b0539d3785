/*
 * Turns a path, a block of SWF bytes or a native renderer factory into a Content, whose variant
 * alternative decides its kind. Both path entry points go through face_of_file, which judges by
 * the ending of the name and does not open the file. Reading the text of a face is a separate step
 * with a size limit, so an accepted path can still fail later with an Io error.
 */
#include "morvath/content.hpp"

#include <fmt/format.h>

#include <optional>

#include "base/file.hpp"
#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "morvath/text.hpp"

namespace morvath {
namespace {
constexpr std::string_view kContentLog = "morvath_core::view";

// The face a file's name asks for, ignoring case; nothing when it names none.
std::optional<Content> face_of_file(std::string path) {
  // Only this copy is lowered for the comparison; the path stored in the Content keeps its case,
  // which matters on case-sensitive file systems.
  const std::string name = text::to_lower(path);
  if (name.size() >= 4) {
    if (name.ends_with(".svg")) return Content{content::SvgFile{std::move(path)}};
    if (name.ends_with(".swf")) return Content{content::SwfFile{std::move(path)}};
    if (name.ends_with(".json") || name.ends_with(".lottie")) return Content{content::LottieFile{std::move(path)}};
  }
  return std::nullopt;
}

Error unsupported_format(std::string_view path) {
  return Error{ErrorKind::UnsupportedFormat,
               fmt::format("Unsupported file format: {}. Supported: .svg, .swf, .json", path)};
}

}  // namespace

std::string_view display_name(ContentKind kind) {
  switch (kind) {
    case ContentKind::Svg: return "SVG Clock (metadata-driven)";
    case ContentKind::Swf: return "SWF Animation (Kestrune)";
    case ContentKind::Lottie: return "Lottie JSON Animation";
    case ContentKind::Native: return "Native clock face";
  }
  return "unknown";
}

Result<ContentKind> content_kind_from_path(std::string_view path) {
  auto face = face_of_file(std::string(path));
  // The error is built from the caller's path, since face_of_file was given a copy.
  if (!face) return std::unexpected(unsupported_format(path));
  return face->kind();
}

Result<std::string> read_text_file(const std::string& path) {
  // A failed read keeps its own message and is reported under the Io kind.
  auto read = base::read_file_bounded(path, kMaxFaceFileBytes);
  if (!read) return std::unexpected(Error{ErrorKind::Io, std::move(read.error().message)});
  return std::move(*read);
}

ContentKind Content::kind() const {
  // There is no catch-all case, so a new alternative of the variant does not compile until it is
  // given a kind here.
  return std::visit(base::Overloaded{[](const content::SwfFile&) { return ContentKind::Swf; },
                                     [](const content::SwfBytes&) { return ContentKind::Swf; },
                                     [](const content::SvgFile&) { return ContentKind::Svg; },
                                     [](const content::SvgText&) { return ContentKind::Svg; },
                                     [](const content::LottieFile&) { return ContentKind::Lottie; },
                                     [](const content::Native&) { return ContentKind::Native; }},
                    face);
}

Content Content::from_bytes(std::span<const std::uint8_t> bytes) {
  // The bytes are not inspected: the caller must know that they are SWF data, and this path has no
  // error to return.
  base::log::info(kContentLog, "Detected format: {}", display_name(ContentKind::Swf));
  base::log::info(kContentLog, "Embedded SWF: {} bytes", bytes.size());
  return Content{content::SwfBytes{bytes}};
}

Result<Content> Content::from_file(std::string path) {
  // The path is copied here, not moved, because the error below still needs it.
  auto face = face_of_file(path);
  if (!face) return std::unexpected(unsupported_format(path));
  base::log::info(kContentLog, "Detected format: {}", display_name(face->kind()));
  return std::move(*face);
}

Content Content::native(NativeRendererFactory factory) { return Content{content::Native{std::move(factory)}}; }

}  // namespace morvath
