#pragma once
// The application's one error type: what kind of step failed and the text
// that says why. The text is what the logs and the user see; the kind lets a
// caller act on a failure without reading its text.
#include <fmt/format.h>

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/error.hpp"

namespace morvath {

enum class ErrorKind {
  UnsupportedFormat,  // a face file whose name gives no kind of face
  Io,                 // a file that could not be read or written
  Svg,                // an SVG face's drawing or clock metadata
  Image,              // an image that could not be made or drawn into
  Movie,              // an SWF movie that could not be read
  Gpu,                // the GPU could not be set up for a face
  Renderer,           // a face's renderer could not be made or prepared: the run ends
  Platform,           // a window, dialog or other service of the operating system
  Settings,           // the user's settings could not be stored
};

struct Error {
  ErrorKind kind;
  std::string message;

  // A failure of the platform layer (a window, a dialog), with its text.
  static Error from_platform(const platform::Error& error) { return Error{ErrorKind::Platform, error.message}; }

  // The same failure with `what` put before its text: "{what}: {message}".
  [[nodiscard]] Error within(std::string_view what) const;
  bool operator==(const Error&) const = default;
};

template <class T>
using Result = base::Result<T, Error>;

}  // namespace morvath

// Log lines show an error by its text.
template <>
struct fmt::formatter<morvath::Error> : fmt::formatter<std::string_view> {
  auto format(const morvath::Error& error, fmt::format_context& context) const {
    return fmt::formatter<std::string_view>::format(error.message, context);
  }
};
