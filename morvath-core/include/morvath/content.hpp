#pragma once
// What a run shows: one face, with where its bytes come from.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "morvath/clock_renderer.hpp"
#include "morvath/error.hpp"
#include "morvath/settings.hpp"
#include "platform/window.hpp"

namespace morvath {

enum class ContentKind { Svg, Swf, Lottie, Native };

// The name used in log lines ("SVG Clock (metadata-driven)", ...).
std::string_view display_name(ContentKind kind);

// The kind from a file name, ignoring case: ".svg", ".swf", ".json" and ".lottie".
// Fails with "Unsupported file format: {path}. Supported: .svg, .swf, .json".
[[nodiscard]] Result<ContentKind> content_kind_from_path(std::string_view path);

using NativeRendererFactory = std::function<RendererResult<std::unique_ptr<ClockRenderer>>(
    const std::shared_ptr<platform::Window>& window, const Settings& settings)>;

namespace content {
struct SwfFile {
  std::string path;
};
// Bytes that live for the whole run, such as the built-in movie.
struct SwfBytes {
  std::span<const std::uint8_t> bytes;
};
struct SvgFile {
  std::string path;
};
struct SvgText {
  std::string text;
};
// A face of a kind this edition names but does not play: choosing it ends the run.
struct LottieFile {
  std::string path;
};
struct Native {
  NativeRendererFactory factory;
};
}  // namespace content

// Gives a face file's whole contents, or why it could not be read.
using ReadFile = std::function<Result<std::string>(const std::string& path)>;
// The largest face file read; a larger one is refused before it is read.
inline constexpr std::size_t kMaxFaceFileBytes = std::size_t{64} << 20;
// Reads the file from disk: a regular file of at most kMaxFaceFileBytes. The
// error text names the path.
[[nodiscard]] Result<std::string> read_text_file(const std::string& path);

struct Content {
  std::variant<content::SwfFile, content::SwfBytes, content::SvgFile, content::SvgText, content::LottieFile,
               content::Native>
      face;

  ContentKind kind() const;

  // Built-in bytes are always an SWF movie. Logs "Detected format: {}" and
  // "Embedded SWF: {} bytes".
  static Content from_bytes(std::span<const std::uint8_t> bytes);
  // The kind from the file name; logs "Detected format: {}".
  [[nodiscard]] static Result<Content> from_file(std::string path);
  static Content native(NativeRendererFactory factory);
};

}  // namespace morvath
