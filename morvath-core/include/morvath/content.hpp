#pragma once
// What a run shows: the kind of face and where its bytes come from.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/result.hpp"
#include "morvath/clock_renderer.hpp"
#include "morvath/settings.hpp"
#include "platform/window.hpp"

namespace morvath {

enum class ContentKind { Svg, Swf, Lottie, Native };

// The name used in log lines ("SVG Clock (metadata-driven)", ...).
std::string_view display_name(ContentKind kind);

// The kind from a file name, ignoring case: ".svg", ".swf", ".json" and ".lottie".
// Fails with "Unsupported file format: {path}. Supported: .svg, .swf".
[[nodiscard]] base::Result<ContentKind, std::string> content_kind_from_path(std::string_view path);

using NativeRendererFactory = std::function<RendererResult<std::unique_ptr<ClockRenderer>>(
    const std::shared_ptr<platform::Window>& window, const Settings& settings)>;

namespace source {
struct File {
  std::string path;
};
struct Text {
  std::string text;
};
// Bytes that live for the whole run, such as the built-in movie.
struct Bytes {
  std::span<const std::uint8_t> bytes;
};
struct Native {
  NativeRendererFactory factory;
};
}  // namespace source

using ContentSource = std::variant<source::File, source::Text, source::Bytes, source::Native>;

// Gives a face file's whole contents, or the system's error text.
using ReadFile = std::function<base::Result<std::string, std::string>(const std::string& path)>;
// The largest face file read; a larger one is refused before it is read.
inline constexpr std::size_t kMaxFaceFileBytes = std::size_t{64} << 20;
// Reads the file from disk: a regular file of at most kMaxFaceFileBytes. The
// error text names the path.
[[nodiscard]] base::Result<std::string, std::string> read_text_file(const std::string& path);

struct Content {
  ContentSource source;
  ContentKind kind;

  // Built-in bytes are always an SWF movie. Logs "Detected format: {}" and
  // "Embedded SWF: {} bytes".
  static Content from_bytes(std::span<const std::uint8_t> bytes);
  // The kind from the file name; logs "Detected format: {}".
  [[nodiscard]] static base::Result<Content, std::string> from_file(std::string path);
  static Content native(NativeRendererFactory factory);
};

}  // namespace morvath
