/*
 * Assembles GLSL by joining the version line, the caller's declarations, a fixed vertex stage and
 * the caller's fragment code, closing the last stage guard itself.
 */
#include "full_screen_shader.hpp"

namespace gpu::testing {

std::string full_screen_shader(std::string_view declarations, std::string_view fragment) {
  std::string source = "#version 450\n";
  source += declarations;
  // Vertex indices 0, 1 and 2 give corners (0,0), (2,0) and (0,2), so positions (-1,-1), (3,-1)
  // and (-1,3): one triangle that contains the whole clip square.
  source += R"(
#ifdef OSTREL_VERTEX
void main_vertex() {
  vec2 corner = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef OSTREL_FRAGMENT
layout(location = 0) out vec4 color;
)";
  source += fragment;
  source += "\n#endif\n";
  return source;
}

}  // namespace gpu::testing
