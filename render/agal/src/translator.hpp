#pragma once
// The state of one translation: the module being built, the lazily created
// registers, and the stack of open blocks. Registers are named and numbered
// by register number, so one program always gives the same module.
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "render/agal/translate.hpp"
#include "render/shader_ir/builder.hpp"

namespace render::agal::detail {

template <class T>
using Result = base::Result<T, TranslationError>;

std::unexpected<TranslationError> unimplemented(std::string text);
std::unexpected<TranslationError> out_of_range(std::string text);

// The debug forms that diagnostics quote.
std::string dest_debug(const DestField& dest);
std::string source_debug(const SourceField& source);

// An entry point input or output at location n, interpolated the default way.
inline shader_ir::Location location(std::uint32_t n) { return {n, std::nullopt, std::nullopt}; }

// A value and its number of components (1 for a scalar).
struct Value {
  shader_ir::ExprHandle expr;
  std::uint8_t width = 4;
};

class Translator {
public:
  Translator(const ParsedShader& shader, const VertexAttributeFormats& formats, const TranslationLimits& limits);
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  Result<shader_ir::Module> run();

private:
  // An open block: the function body or an accept/reject branch (Normal), or
  // an if whose branches are being filled.
  struct IfElse {
    shader_ir::ExprHandle condition;
    shader_ir::Block after_if;
    bool in_after_if = true;
  };
  using BlockKind = std::optional<IfElse>;  // nullopt: Normal
  static std::string block_debug(const BlockKind& block);

  Result<void> operation(const Operation& op);
  Result<std::optional<Value>> compute(const Operation& op);
  Result<void> open_if(const Operation& op);
  Result<void> else_branch();
  Result<void> end_if();
  Result<void> kil(const Operation& op);
  Result<Value> tex(const Operation& op);
  Result<Value> matrix(const Operation& op, std::uint8_t rows, std::uint8_t columns);
  Result<void> finish();

  // Registers (registers.cpp).
  Result<Value> read_register(RegisterType type, std::uint32_t number);
  // A source read with `size` components; `row` steps the register number
  // (or, indirectly, the offset) for the rows of the matrix operations.
  Result<Value> read_source(const SourceField& source, std::uint8_t size, std::uint32_t row = 0);
  Result<shader_ir::ExprHandle> source2(const Operation& op, std::uint8_t size);
  Result<void> write_dest(const DestField& dest, Value value);
  Result<shader_ir::LocalHandle> temporary(std::uint32_t number);
  Result<std::size_t> varying(std::uint32_t number);
  Result<std::uint32_t> attribute(std::uint32_t number);

  // Expression helpers.
  shader_ir::ExprHandle push(shader_ir::Expression e) { return b_->push_expression(std::move(e)); }
  shader_ir::ExprHandle add(shader_ir::Expression e) { return b_->add(std::move(e)); }
  shader_ir::ExprHandle literal(float v) { return add(shader_ir::literal(v)); }
  shader_ir::ExprHandle component(shader_ir::ExprHandle vector, std::uint32_t index) {
    return push(shader_ir::AccessIndex{vector, index});
  }
  // (x, 0, 0, 1), (x, y, 0, 1), (x, y, z, 1) from narrower values.
  Value extend(Value value);

  const ParsedShader& shader_;
  const VertexAttributeFormats& formats_;
  const TranslationLimits& limits_;
  const bool vertex_;

  shader_ir::Module module_;
  shader_ir::Function function_;
  std::optional<shader_ir::FunctionBuilder> b_;
  shader_ir::TypeHandle f32_, vec2_, vec3_, vec4_, mat3_, mat4_;
  shader_ir::GlobalHandle constants_;
  std::uint32_t constant_count_;
  struct Texture {
    shader_ir::GlobalHandle texture, sampler;
    Dimension dimension;
  };
  std::array<std::optional<Texture>, kSamplerCount> textures_;
  std::map<std::uint32_t, shader_ir::LocalHandle> temporaries_;
  shader_ir::LocalHandle dest_temp_;
  struct Varying {
    std::uint32_t number;
    shader_ir::LocalHandle local;  // vertex programs
    std::uint32_t argument = 0;    // fragment programs
  };
  std::vector<Varying> varyings_;                                         // in order of first use
  std::array<std::optional<std::uint32_t>, kAttributeCount> attributes_;  // argument index
  std::vector<BlockKind> blocks_;
};

}  // namespace render::agal::detail
