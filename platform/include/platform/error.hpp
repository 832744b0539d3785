#pragma once
// The platform layer's one error type: which service failed and the text that
// says why.
#include <fmt/format.h>

#include <string>
#include <string_view>

namespace platform {

enum class ErrorKind {
  Window,       // the window system: the event loop, a window, its place in a parent
  Framebuffer,  // the CPU framebuffer of a window
  Dialog,       // the dialog toolkit: a dialog window or a message box
};

struct Error {
  ErrorKind kind;
  std::string message;

  bool operator==(const Error&) const = default;
};

}  // namespace platform

// Log lines show an error by its text.
template <>
struct fmt::formatter<platform::Error> : fmt::formatter<std::string_view> {
  auto format(const platform::Error& error, fmt::format_context& context) const {
    return fmt::formatter<std::string_view>::format(error.message, context);
  }
};
