#pragma once
// Test shaders that draw every pixel of the target: a vertex stage with one
// triangle covering the whole target (three vertices, no buffers), and the
// caller's declarations and fragment stage, which writes `color`.
#include <string>
#include <string_view>

namespace gpu::testing {

// GLSL source with the stages behind OSTREL_VERTEX and OSTREL_FRAGMENT.
// `declarations` come first (bindings, constants); `fragment` defines
// main_fragment().
std::string full_screen_shader(std::string_view declarations, std::string_view fragment);

}  // namespace gpu::testing
