#pragma once
// The state of one translation: the fragment module and its main function
// under construction, the register variables, the texture table and the
// stack of open if blocks. Operations (operations.cpp) read and write
// registers through it.
#include <optional>
#include <string>
#include <vector>

#include "render/pixel_bender_gpu/translate.hpp"
#include "render/shader_ir/builder.hpp"

namespace render::pixel_bender {

template <class T>
using Translated = base::Result<T, TranslationError>;

inline std::unexpected<TranslationError> translation_error(std::string message) {
  return std::unexpected(TranslationError{std::move(message)});
}

// An if whose branches are being written: statements go to the open block of
// the function builder; `after_if` holds the true branch once Else closed it.
struct IfElseBlock {
  std::optional<shader_ir::Block> after_if;  // set after Else
  bool in_after_if = true;
  shader_ir::ExprHandle condition;
};

class Translator {
public:
  explicit Translator(const PixelBenderShader& shader);
  Translator(const Translator&) = delete;
  Translator& operator=(const Translator&) = delete;

  Translated<TranslatedShader> run();

  // ---- what the operations use
  shader_ir::ExprHandle push(shader_ir::Expression e) { return b_->push_expression(std::move(e)); }
  shader_ir::ExprHandle add(shader_ir::Expression e) { return b_->add(std::move(e)); }
  shader_ir::FunctionBuilder& builder() { return *b_; }
  Translated<shader_ir::ExprHandle> register_variable(const PixelBenderReg& reg);
  Translated<shader_ir::ExprHandle> load_register(const PixelBenderReg& reg, bool widen);
  Translated<void> store_register(shader_ir::ExprHandle value, const PixelBenderReg& reg);

  shader_ir::ExprHandle splat4(shader_ir::ExprHandle scalar) { return push(shader_ir::Splat{4, scalar}); }
  shader_ir::ExprHandle zero(PixelBenderRegKind kind) const {
    return kind == PixelBenderRegKind::Int ? zero_i_ : zero_f_;
  }
  shader_ir::ExprHandle one(PixelBenderRegKind kind) const { return kind == PixelBenderRegKind::Int ? one_i_ : one_f_; }
  shader_ir::ExprHandle zero_vec4() const { return zero_vec4_; }

  Translated<void> operation(const Operation& operation);

  struct Types {
    shader_ir::TypeHandle vec2, vec4, ivec4, mat2, mat3, mat4, image, sampler;
  };
  const Types& types() const { return t_; }

private:
  Translated<void> normal(const op::Normal& o);
  Translated<void> sample(const PixelBenderReg& dst, const PixelBenderReg& src, std::uint8_t tf, std::size_t sampler);
  Translated<void> open_if(const PixelBenderReg& condition);
  Translated<void> switch_to_else();
  Translated<void> close_if();

  void add_sampler_wrapper();
  Translated<void> declare_parameters();
  Translated<void> prologue();
  Translated<void> epilogue();
  Translated<void> within_expression_bound() const;
  std::string block_text(const shader_ir::Block& block) const;
  std::string if_text(const IfElseBlock& block) const;

  const PixelBenderShader& shader_;
  shader_ir::Module module_;
  shader_ir::Function main_;
  std::optional<shader_ir::FunctionBuilder> b_;
  Types t_{};

  shader_ir::ExprHandle zero_i_, zero_f_, one_i_, one_f_, zero_vec4_, temp_, fragment_position_;
  shader_ir::ExprHandle samplers_[3];
  shader_ir::ExprHandle zeroing_;
  shader_ir::FunctionHandle sampler_wrapper_;
  shader_ir::GlobalHandle float_parameters_, int_parameters_;

  std::vector<std::optional<shader_ir::GlobalHandle>> textures_;
  std::vector<std::optional<shader_ir::LocalHandle>> registers_[2];  // by PixelBenderRegKind
  std::vector<IfElseBlock> open_ifs_;

  // Parameters with slots, in slot order: the parameter and its first slot.
  struct Slotted {
    const PixelBenderNormalParam* param;
    std::uint32_t slot;
  };
  std::vector<Slotted> slotted_;
  const PixelBenderNormalParam* out_coord_ = nullptr;
  std::uint32_t float_slots_ = 0, int_slots_ = 0;
};

}  // namespace render::pixel_bender
