#pragma once
// The one error type of the face renderers and everything that makes them.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "gpu/error.hpp"
#include "morvath/error.hpp"

namespace morvath {

// Why a renderer could not be made, prepared or could not draw a frame. The
// kind decides what the view does when a renderer cannot be made; a failure
// that came from the GPU layer keeps that layer's own kind.
struct RendererError {
  enum class Kind {
    NoAdapter,   // no usable graphics adapter or window surface: the message card replaces the clock
    Unreadable,  // the built-in face is damaged: the message card, naming why, replaces the clock
    Other,       // anything else: the run ends
  };
  Kind kind = Kind::Other;
  std::string message;
  std::optional<gpu::ErrorKind> gpu_kind;

  RendererError(Kind kind_, std::string message_, std::optional<gpu::ErrorKind> gpu_kind_ = std::nullopt)
      : kind(kind_), message(std::move(message_)), gpu_kind(gpu_kind_) {}
  // A failure of the layers below (SVG parsing, rasterising) is an Other
  // failure with that text, so that their results pass through OSTREL_TRY.
  RendererError(const Error& error) : RendererError(Kind::Other, error.message) {}
  // A failure of the GPU layer, with its text and kind.
  RendererError(const gpu::Error& error) : RendererError(Kind::Other, error.message, error.kind) {}

  static RendererError no_adapter(std::string message) { return {Kind::NoAdapter, std::move(message)}; }
  static RendererError other(std::string message) { return {Kind::Other, std::move(message)}; }
  static RendererError unreadable(std::string message) { return {Kind::Unreadable, std::move(message)}; }
  // `what` followed by the GPU layer's description: "{what}: {message}".
  static RendererError from_gpu(Kind kind, std::string_view what, const gpu::Error& error);
  // The same failure with `what` put before its text: "{what}: {message}".
  RendererError within(std::string_view what) const;
  bool operator==(const RendererError&) const = default;
};

template <class T>
using RendererResult = base::Result<T, RendererError>;

}  // namespace morvath
