// Arbitrary bytes as an AGAL program, through every stage a draw takes it:
// parse, sampler merge, disassembly, translation, validation and GLSL.
// Byte 0 picks how the program is framed and the attribute formats; the
// rest is the program, behind a generated header when byte 0 asks for one so
// that the tokens themselves are fuzzed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/log.hpp"
#include "render/agal/disassemble.hpp"
#include "render/agal/parse.hpp"
#include "render/agal/translate.hpp"
#include "render/shader_ir/glsl.hpp"
#include "render/shader_ir/validator.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    base::log::set_filter(base::log::Filter::parse("off"));
    return true;
  }();
  (void)quiet;
  if (size < 1) return 0;
  using namespace render::agal;
  const std::uint8_t mode = data[0];
  std::vector<std::uint8_t> program;
  if (mode & 1) program = {0xA0, 0x01, 0x00, 0x00, 0x00, 0xA1, static_cast<std::uint8_t>((mode >> 1) & 1)};
  program.insert(program.end(), data + 1, data + size);
  // Bits 2-7: which of va0 to va5 are bound, with formats by slot.
  VertexAttributeFormats formats;
  formats.fill(kNoAttribute);
  for (std::size_t i = 0; i < 6; ++i) {
    if (mode & (4u << i)) formats[i] = static_cast<std::uint8_t>((i + mode) % 5);
  }

  auto shader = parse_agal(program);
  if (!shader) {
    (void)shader.error().message();
    return 0;
  }
  (void)disassemble(*shader);
  if (shader->shader_type == ShaderType::Fragment) (void)merge_sampler_configs(*shader);
  auto module = agal_to_ir(*shader, formats, TranslationLimits{16});
  if (!module) {
    (void)module.error().message();
    return 0;
  }
  // Whatever the translator accepts must validate: anything else is its fault.
  auto info = render::shader_ir::validate(*module);
  if (!info) {
    std::fprintf(stderr, "%s\n%s\n", info.error().message().c_str(), disassemble(*shader).c_str());
    std::abort();
  }
  (void)render::shader_ir::write_glsl(*module, *info);
  return 0;
}
