#pragma once
// Failures of the GPU layer are values. The kind tells the caller what it can do
// about it (no adapter means the message card; a shader error carries the
// compiler's text); the message says what went wrong in words.
#include <string>
#include <string_view>

namespace gpu {

enum class ErrorKind {
  NoAdapter,        // no driver, no device, or none that fits the request
  RequestDevice,    // the adapter refused the device (limits, features, driver)
  Surface,          // the window surface could not be made, configured or acquired
  SurfaceOutdated,  // the surface changed under us; configure again
  OutOfMemory,
  Validation,     // the call broke a rule of the abstraction (bad sizes, formats, ...)
  ShaderCompile,  // the shader compiler rejected the source
  Map,            // a buffer map request failed
  Device,         // any other failure reported by the driver
};

struct Error {
  ErrorKind kind;
  std::string message;

  Error(ErrorKind kind_, std::string message_) : kind(kind_), message(std::move(message_)) {}
};

std::string_view error_kind_name(ErrorKind kind);

}  // namespace gpu
