// Bytecode through the parser (validating and not), the translator, the
// module validator and the GLSL back end: each stage must answer with a value.
#include <cstddef>
#include <cstdint>
#include <span>

#include "render/pixel_bender/parser.hpp"
#include "render/pixel_bender_gpu/translate.hpp"
#include "render/shader_ir/glsl.hpp"
#include "render/shader_ir/validator.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (bool validate : {true, false}) {
    auto shader = render::pixel_bender::parse_shader(bytes, validate);
    if (!shader) {
      if (shader.error().message().empty()) __builtin_trap();
      continue;
    }
    auto translated = render::pixel_bender::translate_pixel_bender(*shader);
    if (!translated) continue;
    for (const render::shader_ir::Module* module : {&translated->vertex, &translated->fragment}) {
      auto info = render::shader_ir::validate(*module);
      if (!info) continue;
      const render::shader_ir::GlslOutput glsl = render::shader_ir::write_glsl(*module, *info);
      if (glsl.source.empty()) __builtin_trap();
    }
  }
  return 0;
}
