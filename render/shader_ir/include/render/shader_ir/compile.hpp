#pragma once
// A module made into a GPU shader module: validated, written as GLSL and
// compiled. A module that fails validation is the caller's (usually a movie's)
// fault; GLSL that the compiler refuses after validation is ours, and is
// logged with the module's debug form.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "gpu/device.hpp"
#include "render/shader_ir/glsl.hpp"
#include "render/shader_ir/module.hpp"

namespace render::shader_ir {

inline constexpr std::string_view LOG_TARGET = "kestrune_render::shader_ir";

enum class CompileErrorKind : std::uint8_t { Validation, Compiler, Device };

struct CompileError {
  CompileErrorKind kind;
  std::string message;
};

struct CompiledModule {
  ::gpu::ShaderModule module;
  std::vector<GlslEntryPoint> entry_points;
  // The GLSL name of the entry point with this module name and stage (empty
  // when there is none).
  std::string entry_point(std::string_view name, ::gpu::ShaderStage stage) const;
};

base::Result<CompiledModule, CompileError> compile(const ::gpu::Device& device, const Module& module,
                                                   const std::string& label);

}  // namespace render::shader_ir
