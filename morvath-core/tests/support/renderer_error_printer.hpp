#pragma once
// Renderer errors in test failure messages: their text, and the GPU layer's
// kind when they carry one.
#include <ostream>

#include "gpu/error.hpp"
#include "morvath/renderer_error.hpp"

namespace morvath {

inline std::ostream& operator<<(std::ostream& out, const RendererError& error) {
  out << error.message;
  if (error.gpu_kind) out << " [" << gpu::error_kind_name(*error.gpu_kind) << "]";
  return out;
}

}  // namespace morvath
