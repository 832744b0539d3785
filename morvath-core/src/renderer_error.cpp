/*
 * Builds errors whose text gains a leading context, as in "what: message", while the GPU error
 * kind is carried along unchanged.
 */
#include "morvath/renderer_error.hpp"

#include <fmt/format.h>

namespace morvath {

RendererError RendererError::from_gpu(Kind kind, std::string_view what, const gpu::Error& error) {
  return {kind, fmt::format("{}: {}", what, error.message), error.kind};
}

RendererError RendererError::within(std::string_view what) const {
  return {kind, fmt::format("{}: {}", what, message), gpu_kind};
}

}  // namespace morvath
