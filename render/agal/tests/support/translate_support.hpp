#pragma once
// Assembling, parsing and translating a program in one step, for the
// translation tests.
#include <gtest/gtest.h>

#include "agal_assembler.hpp"
#include "render/agal/parse.hpp"
#include "render/agal/translate.hpp"
#include "render/shader_ir/debug_form.hpp"
#include "render/shader_ir/validator.hpp"

namespace render::agal::testing {

inline constexpr std::uint8_t kFloat1 = 0, kFloat2 = 1, kFloat3 = 2, kFloat4 = 3, kBytes4 = 4;
// va0 float3 and va1 float2, the layout of the drawing tests' vertices.
inline constexpr VertexAttributeFormats kPositionAndData = {kFloat3,      kFloat2,      kNoAttribute, kNoAttribute,
                                                            kNoAttribute, kNoAttribute, kNoAttribute, kNoAttribute};

inline ParsedShader parsed(ShaderType type, std::string_view text) {
  auto shader = parse_agal(assemble(type, text));
  if (!shader) ADD_FAILURE() << text << ": " << shader.error().message();
  return shader ? *shader : ParsedShader{};
}

inline base::Result<shader_ir::Module, TranslationError> translate(
    ShaderType type, std::string_view text, const VertexAttributeFormats& formats = kPositionAndData,
    const TranslationLimits& limits = {}) {
  return agal_to_ir(parsed(type, text), formats, limits);
}

// The translation, which must succeed and validate.
inline shader_ir::Module valid_module(ShaderType type, std::string_view text,
                                      const VertexAttributeFormats& formats = kPositionAndData) {
  auto module = translate(type, text, formats);
  if (!module) {
    ADD_FAILURE() << text << ": " << module.error().message();
    return {};
  }
  auto info = shader_ir::validate(*module);
  EXPECT_TRUE(info) << text << ": " << (info ? "" : info.error().message()) << "\n" << shader_ir::debug_form(*module);
  return std::move(*module);
}

}  // namespace render::agal::testing
