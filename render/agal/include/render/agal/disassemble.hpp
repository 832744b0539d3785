#pragma once
// The assembly text of a parsed program, one operation per line:
// "m44 op, va0, vc0", "tex ft0, v0, fs1 <cube,linear,repeat,mipnone>",
// "mov vt0.y, vc[vt1.x+4]". Used in diagnostics and by tests.
#include <string>

#include "render/agal/types.hpp"

namespace render::agal {

std::string disassemble(const Operation& operation, ShaderType shader);
std::string disassemble(const ParsedShader& shader);

}  // namespace render::agal
