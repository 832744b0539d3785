/*
 * Turns a shader module into a device shader module. The module is validated, the validator's
 * findings drive the GLSL writer, and the resulting text and entry point names go to the device.
 * Each step returns early on failure, and the error kind tells a bad module, a refused translation
 * and a device failure apart.
 */
#include "render/shader_ir/compile.hpp"

#include "base/log.hpp"
#include "render/shader_ir/debug_form.hpp"
#include "render/shader_ir/validator.hpp"

namespace render::shader_ir {

// Name and stage must both match, so one name can serve a vertex and a fragment entry point; no
// match gives an empty string.
std::string CompiledModule::entry_point(std::string_view name, ::gpu::ShaderStage stage) const {
  for (const GlslEntryPoint& e : entry_points) {
    if (e.name == name && e.stage == stage) return e.glsl_name;
  }
  return {};
}

base::Result<CompiledModule, CompileError> compile(const ::gpu::Device& device, const Module& module,
                                                   const std::string& label) {
  auto info = validate(module);
  if (!info) return std::unexpected(CompileError{CompileErrorKind::Validation, info.error().message()});
  GlslOutput glsl = write_glsl(module, *info);
  ::gpu::ShaderModuleDescriptor descriptor{label, glsl.source, {}};
  for (const GlslEntryPoint& e : glsl.entry_points) descriptor.entry_points.push_back({e.stage, e.glsl_name});
  // Reported as a validation error before the device is asked for anything.
  if (descriptor.entry_points.empty()) {
    return std::unexpected(
        CompileError{CompileErrorKind::Validation, fmt::format("shader '{}' has no entry point", label)});
  }
  auto made = device.create_shader_module(descriptor);
  if (!made) {
    if (made.error().kind == ::gpu::ErrorKind::ShaderCompile) {
      // The validator let through what the compiler refuses: a fault of the
      // back end, shown with everything needed to reproduce it.
      base::log::error(LOG_TARGET, "The GLSL of a validated shader module was refused: {}\nModule:\n{}\nGLSL:\n{}",
                       made.error().message, debug_form(module), glsl.source);
      return std::unexpected(CompileError{CompileErrorKind::Compiler, made.error().message});
    }
    return std::unexpected(CompileError{CompileErrorKind::Device, made.error().message});
  }
  return CompiledModule{std::move(*made), std::move(glsl.entry_points)};
}

}  // namespace render::shader_ir
