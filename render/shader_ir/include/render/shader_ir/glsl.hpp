#pragma once
// The GLSL back end: GLSL 4.50 in the Vulkan dialect, as ::gpu::ShaderModule
// compiles it (one entry point per compile, under the stage macros and with
// the entry point's name defined to main). Every name is mangled with its kind
// and index (`_g3_texture0`), so no name of the module can clash with a word
// of the language. Arithmetic the language leaves undefined (integer division
// by zero, out-of-range conversions, remainders of negative numbers, indices
// past the end) is written out so that it gives the module's defined result.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "gpu/shader.hpp"
#include "render/shader_ir/module.hpp"
#include "render/shader_ir/validator.hpp"

namespace render::shader_ir {

struct GlslEntryPoint {
  std::string name;  // the module's name
  ::gpu::ShaderStage stage;
  std::string glsl_name;  // the function name to compile (ShaderEntryPoint::name)
};

struct GlslOutput {
  std::string source;
  std::vector<GlslEntryPoint> entry_points;  // in the module's order
};

// `info` is validate(module)'s result: the back end takes only validated modules.
GlslOutput write_glsl(const Module& module, const ModuleInfo& info);

}  // namespace render::shader_ir
