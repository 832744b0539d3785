// Each operation as expressions and statements of the fragment function.
// Operands are read before the result is written, so an operation whose
// source and destination share a register sees the old value.
#include <fmt/format.h>

#include "base/overloaded.hpp"
#include "render/shader_ir/debug_form.hpp"
#include "translator.hpp"

namespace render::pixel_bender {

using namespace shader_ir;

namespace {

// A source naming exactly one colour channel gives a scalar where a vector
// result is stored: such results are splatted.
bool one_colour_channel(const PixelBenderReg& reg) {
  // A matrix channel is also a single entry, but it loads as a whole matrix and not as a scalar,
  // so it must not be splatted.
  return reg.channels.size() == 1 && !is_matrix(reg.channels.front());
}

}  // namespace

// Translates one operation by appending to the builder's innermost open block, so the operations
// of a branch land in that branch without having to know about it. The calls must come in bytecode
// order, because the stack of open ifs carries over from one call to the next.
Translated<void> Translator::operation(const Operation& operation) {
  return std::visit(
      base::Overloaded{
          [](const op::Nop&) -> Translated<void> { return {}; }, [&](const op::Normal& o) { return normal(o); },
          [&](const op::LoadInt& o) { return store_register(splat4(add(literal(o.val))), o.dst); },
          [&](const op::LoadFloat& o) { return store_register(splat4(add(literal(o.val))), o.dst); },
          [&](const op::If& o) { return open_if(o.src); },
          [&](const op::SampleNearest& o) { return sample(o.dst, o.src, o.tf, 0); },
          [&](const op::SampleLinear& o) { return sample(o.dst, o.src, o.tf, 1); },
          [&](const op::Else&) { return switch_to_else(); }, [&](const op::EndIf&) { return close_if(); },
          [&](const op::Select& o) -> Translated<void> {
            // One bool has to choose between two whole values, so the condition may name one
            // channel only.
            if (o.condition.channels.size() != 1) {
              return translation_error(fmt::format("'Select' condition must be a scalar: {}", debug_form(o.condition)));
            }
            const ExprHandle c = OSTREL_TRY(load_register(o.condition, true));
            // Select holds only when the condition equals one, whereas open_if takes any nonzero
            // value as true. For a condition of 2 this picks src2, while an if would enter its
            // true branch.
            const ExprHandle holds = push(Binary{BinaryOp::Equal, push(AccessIndex{c, 0}), one(o.condition.kind)});
            const ExprHandle a = OSTREL_TRY(load_register(o.src1, true));
            const ExprHandle r = OSTREL_TRY(load_register(o.src2, true));
            return store_register(push(Select{holds, a, r}), o.dst);
          }},
      operation);
}

// Builds the result as an expression over the loaded operands and stores it in o.dst at the end;
// the comparisons return early because they write another register. Unless a case says otherwise,
// o.dst is the left operand and o.src the right one.
Translated<void> Translator::normal(const op::Normal& o) {
  auto binary = [&](BinaryOp op, ExprHandle l, ExprHandle r) { return push(Binary{op, l, r}); };
  auto math1 = [&](MathFunction f, ExprHandle a) { return push(Math{f, {a}}); };
  auto math2 = [&](MathFunction f, ExprHandle a, ExprHandle b) { return push(Math{f, {a, b}}); };
  // S and D widen colour operands to four components. That suits work done on each component
  // separately, since store_register takes only as many components as dst has channels.
  auto S = [&]() { return load_register(o.src, true); };
  auto D = [&]() { return load_register(o.dst, true); };
  // Sn and Dn keep just the named channels, for functions where the number of components changes
  // the answer. With the register (3, 4, 0, 2) and channels R and G, Length sees (3, 4) and gives
  // 5; widened it would see (3, 4, 2, 2).
  auto Sn = [&]() { return load_register(o.src, false); };
  auto Dn = [&]() { return load_register(o.dst, false); };
  // Binary and two-argument functions of (D, S).
  auto of_d_s = [&](auto&& combine) -> Translated<ExprHandle> {
    const ExprHandle d = OSTREL_TRY(D());
    const ExprHandle s = OSTREL_TRY(S());
    return combine(d, s);
  };
  // store_register picks its value apart by component index, so a bare scalar cannot be stored. A
  // one-channel source of 9 makes Sqrt yield the scalar 3, which becomes (3, 3, 3, 3).
  auto splat_if_scalar = [&](ExprHandle v) { return one_colour_channel(o.src) ? splat4(v) : v; };
  auto as_f32 = [&](ExprHandle v) { return push(As{v, ScalarKind::F32}); };

  ExprHandle result;
  switch (o.opcode) {
    case Opcode::Add: result = OSTREL_TRY(of_d_s([&](auto d, auto s) { return binary(BinaryOp::Add, d, s); })); break;
    case Opcode::Sub:
      result = OSTREL_TRY(of_d_s([&](auto d, auto s) { return binary(BinaryOp::Subtract, d, s); }));
      break;
    case Opcode::Mul:
      result = OSTREL_TRY(of_d_s([&](auto d, auto s) { return binary(BinaryOp::Multiply, d, s); }));
      break;
    case Opcode::Div:
      result = OSTREL_TRY(of_d_s([&](auto d, auto s) { return binary(BinaryOp::Divide, d, s); }));
      break;
    case Opcode::Mod:
      result = OSTREL_TRY(of_d_s([&](auto d, auto s) { return binary(BinaryOp::Remainder, d, s); }));
      break;
    // The one is splatted so that it divides a four-component source component by component.
    case Opcode::Rcp: result = binary(BinaryOp::Divide, splat4(one_f_), OSTREL_TRY(S())); break;
    case Opcode::Atan2:
      result = OSTREL_TRY(of_d_s([&](auto d, auto s) { return math2(MathFunction::Atan2, d, s); }));
      break;
    case Opcode::Pow:
      result = OSTREL_TRY(of_d_s([&](auto d, auto s) { return math2(MathFunction::Pow, d, s); }));
      break;
    case Opcode::Min:
      result = OSTREL_TRY(of_d_s([&](auto d, auto s) { return math2(MathFunction::Min, s, d); }));
      break;
    case Opcode::Max:
      result = OSTREL_TRY(of_d_s([&](auto d, auto s) { return math2(MathFunction::Max, s, d); }));
      break;
    case Opcode::Step:
      // The source is the edge and the destination the value tested: dst 0.5 with src 0.3 gives 1,
      // and dst 0.2 with src 0.3 gives 0. Swapping the arguments would change the result.
      result = OSTREL_TRY(of_d_s([&](auto d, auto s) { return math2(MathFunction::Step, s, d); }));
      break;
    case Opcode::Sin: result = math1(MathFunction::Sin, OSTREL_TRY(S())); break;
    case Opcode::Cos: result = math1(MathFunction::Cos, OSTREL_TRY(S())); break;
    case Opcode::Tan: result = math1(MathFunction::Tan, OSTREL_TRY(S())); break;
    case Opcode::Asin: result = math1(MathFunction::Asin, OSTREL_TRY(S())); break;
    case Opcode::Acos: result = math1(MathFunction::Acos, OSTREL_TRY(S())); break;
    case Opcode::Atan: result = math1(MathFunction::Atan, OSTREL_TRY(S())); break;
    case Opcode::Exp: result = math1(MathFunction::Exp, OSTREL_TRY(S())); break;
    case Opcode::Abs: result = math1(MathFunction::Abs, OSTREL_TRY(S())); break;
    case Opcode::Floor: result = math1(MathFunction::Floor, OSTREL_TRY(S())); break;
    case Opcode::Ceil: result = math1(MathFunction::Ceil, OSTREL_TRY(S())); break;
    case Opcode::Fract: result = math1(MathFunction::Fract, OSTREL_TRY(S())); break;
    case Opcode::Sign: {
      const ExprHandle s = OSTREL_TRY(S());
      // Subtracts two 0-or-1 tests: -2.5 gives 0 - 1 = -1, 4 gives 1 - 0 = 1, and zero fails both
      // tests and stays 0.
      result = binary(BinaryOp::Subtract, as_f32(binary(BinaryOp::Greater, s, zero_vec4_)),
                      as_f32(binary(BinaryOp::Less, s, zero_vec4_)));
      break;
    }
    case Opcode::Sqrt: result = splat_if_scalar(math1(MathFunction::Sqrt, OSTREL_TRY(Sn()))); break;
    case Opcode::RSqrt: result = splat_if_scalar(math1(MathFunction::InverseSqrt, OSTREL_TRY(Sn()))); break;
    case Opcode::Normalize: result = splat_if_scalar(math1(MathFunction::Normalize, OSTREL_TRY(Sn()))); break;
    // Length is a scalar however many channels the source names, so the splat does not depend on
    // one_colour_channel. Distance and DotProduct below follow the same rule.
    case Opcode::Length: result = splat4(math1(MathFunction::Length, OSTREL_TRY(Sn()))); break;
    case Opcode::Distance:
    case Opcode::DotProduct:
    case Opcode::CrossProduct: {
      const ExprHandle d = OSTREL_TRY(Dn());
      const ExprHandle s = OSTREL_TRY(Sn());
      if (o.opcode == Opcode::Distance) result = splat4(math2(MathFunction::Distance, d, s));
      if (o.opcode == Opcode::DotProduct) result = splat4(math2(MathFunction::Dot, d, s));
      if (o.opcode == Opcode::CrossProduct) result = splat_if_scalar(math2(MathFunction::Cross, d, s));
      break;
    }
    case Opcode::VecMatMul: {
      // The vector stays narrow so that its size can match the matrix, for example three channels
      // with a 3x3. It stands on the left, as a row vector; a matrix source ignores the widen flag
      // of S.
      const ExprHandle d = OSTREL_TRY(Dn());
      result = binary(BinaryOp::Multiply, d, OSTREL_TRY(S()));
      break;
    }
    case Opcode::MatVecMul: {
      const ExprHandle d = OSTREL_TRY(Dn());
      // Here the matrix is on the left and the destination is a column vector. The order of the
      // operands is all that separates this case from VecMatMul.
      result = binary(BinaryOp::Multiply, OSTREL_TRY(S()), d);
      break;
    }
    case Opcode::Mov:
    case Opcode::IntToBool: result = OSTREL_TRY(S()); break;
    // Halfway cases to even; the store converts to i32.
    case Opcode::FloatToInt: result = math1(MathFunction::RoundEven, OSTREL_TRY(S())); break;
    case Opcode::IntToFloat: result = as_f32(OSTREL_TRY(S())); break;
    // Gives a vector of bools, which store_register converts to the kind of dst: 0.25 differs from
    // zero and becomes 1 in an int register.
    case Opcode::FloatToBool: result = binary(BinaryOp::NotEqual, OSTREL_TRY(S()), zero_vec4_); break;
    case Opcode::BoolToFloat: result = zero_vec4_; break;
    case Opcode::Equal:
    case Opcode::NotEqual:
    case Opcode::LessThan:
    case Opcode::LessThanEqual: {
      const BinaryOp op = o.opcode == Opcode::Equal      ? BinaryOp::Equal
                          : o.opcode == Opcode::NotEqual ? BinaryOp::NotEqual
                          : o.opcode == Opcode::LessThan ? BinaryOp::Less
                                                         : BinaryOp::LessEqual;
      // All four components are compared, but the store below names one channel, so only the first
      // pair decides. For LessThan with 0.25 in dst and 0.5 in src, the outcome is 1.0, stored as
      // the int 1.
      const ExprHandle outcome = as_f32(OSTREL_TRY(of_d_s([&](auto d, auto s) { return binary(op, d, s); })));
      // Comparisons set the condition register, i0.x, and leave dst alone.
      return store_register(outcome, {0, {PixelBenderRegChannel::R}, PixelBenderRegKind::Int});
    }
    case Opcode::LogicalNot: result = push(Unary{UnaryOp::BitwiseNot, OSTREL_TRY(S())}); break;
    case Opcode::LogicalAnd:
    case Opcode::LogicalOr: {
      const BinaryOp op = o.opcode == Opcode::LogicalAnd ? BinaryOp::LogicalAnd : BinaryOp::LogicalOr;
      // Any nonzero component counts as true, so 2 and 1 combine to true under LogicalAnd, where a
      // bitwise and would give 0.
      const ExprHandle a = push(As{OSTREL_TRY(D()), ScalarKind::Bool});
      const ExprHandle b = push(As{OSTREL_TRY(S()), ScalarKind::Bool});
      std::vector<ExprHandle> components;
      for (std::uint32_t k = 0; k < 4; ++k) {
        // The logical operators take scalar bools, so each component is combined alone and the
        // four 0-or-1 results are put back together as a vector.
        components.push_back(as_f32(binary(op, push(AccessIndex{a, k}), push(AccessIndex{b, k}))));
      }
      result = push(Compose{t_.vec4, std::move(components)});
      break;
    }
    default: return translation_error(fmt::format("Unimplemented opcode {}", opcode_name(o.opcode)));
  }
  return store_register(result, o.dst);
}

// Samples at a coordinate given in texels. With zeroing on, a coordinate outside the texture
// yields zero; otherwise the sampler's own addressing decides.
Translated<void> Translator::sample(const PixelBenderReg& dst, const PixelBenderReg& src, std::uint8_t tf,
                                    std::size_t sampler) {
  const ExprHandle s = OSTREL_TRY(load_register(src, true));
  // The table has gaps where no parameter declared an index, so both its size and the entry must
  // be checked before the handle is read.
  if (tf >= textures_.size() || !textures_[tf]) {
    return translation_error(fmt::format("Sampling texture {}, which no texture parameter declares", tf));
  }
  const ExprHandle texture = add(GlobalVariable{*textures_[tf]});
  const ExprHandle coord = push(Swizzle{2, s, {0, 1, 0, 0}});
  // The size is made of integers and must become floats before the division. The coordinate (64,
  // 32) in a 256x128 texture gives uv (0.25, 0.25).
  const ExprHandle size = push(As{push(ImageSize{texture}), ScalarKind::F32});
  const ExprHandle uv = push(Binary{BinaryOp::Divide, coord, size});
  const ExprHandle u = push(AccessIndex{uv, 0}), v = push(AccessIndex{uv, 1});
  auto outside = [&](ExprHandle x) {
    // The comparisons are strict, so exactly 0 and exactly 1 still count as inside.
    return push(Binary{BinaryOp::LogicalOr, push(Binary{BinaryOp::Less, x, zero_f_}),
                       push(Binary{BinaryOp::Greater, x, one_f_})});
  };
  const ExprHandle out = push(Binary{BinaryOp::LogicalOr, outside(u), outside(v)});
  // Built before either block is opened, because the If that uses it belongs to the surrounding
  // block.
  const ExprHandle zero_it = push(Binary{BinaryOp::LogicalAnd, zeroing_, out});
  // Statements made between open_block and close_block go into the block that is returned. This
  // one is the zeroing branch, and the next holds the sampling call.
  b_->open_block();
  b_->store(temp_, zero_vec4_);
  Block accept = *b_->close_block();
  b_->open_block();
  const ExprHandle sampled = *b_->call(sampler_wrapper_, {texture, samplers_[sampler], uv}, true);
  b_->store(temp_, sampled);
  Block reject = *b_->close_block();
  b_->push_statement({If{zero_it, std::move(accept), std::move(reject)}});
  // temp_ is shared by every sample operation. Its value is loaded after the If and stored in dst
  // at once, before a later sample can overwrite it.
  return store_register(push(Load{temp_}), dst);
}

// Opens a true branch and leaves it open: the operations that follow fill it until Else or EndIf
// closes it.
Translated<void> Translator::open_if(const PixelBenderReg& condition) {
  if (condition.channels.size() != 1) {
    return translation_error(fmt::format("If condition must be a scalar: {}", debug_form(condition)));
  }
  if (open_ifs_.size() >= kMaxIfNesting) {
    return translation_error(fmt::format("If blocks nested deeper than {}", kMaxIfNesting));
  }
  const ExprHandle c = OSTREL_TRY(load_register(condition, true));
  // Evaluated in the enclosing block, ahead of open_block, since the finished If statement will
  // stand there and needs its condition at that point.
  const ExprHandle holds = push(Binary{BinaryOp::NotEqual, push(AccessIndex{c, 0}), zero(condition.kind)});
  // Each entry of open_ifs_ pairs with one open block of the builder, so the two must be pushed
  // and closed together.
  open_ifs_.push_back({std::nullopt, true, holds});
  b_->open_block();
  return {};
}

Translated<void> Translator::switch_to_else() {
  if (open_ifs_.empty()) return translation_error("Else opcode without matching 'if'");
  IfElseBlock& top = open_ifs_.back();
  // in_after_if turns false at the first Else, so a second one for the same if is refused before
  // it can overwrite the stored true branch.
  if (!top.in_after_if) return translation_error("Multiple' els' opcodes for single 'if' opcode");
  top.after_if = *b_->close_block();
  top.in_after_if = false;
  b_->open_block();
  return {};
}

Translated<void> Translator::close_if() {
  if (open_ifs_.empty()) {
    return translation_error(
        fmt::format("Eif opcode without matching 'if': Normal({})", block_text(b_->current_block())));
  }
  // Taken off the stack first, so that an enclosing if is on top again for the operations that
  // follow.
  IfElseBlock top = std::move(open_ifs_.back());
  open_ifs_.pop_back();
  // The block closed here is the true branch if no Else came, and the false branch otherwise. Once
  // it is closed, the If is pushed into the enclosing block.
  Block last = *b_->close_block();
  if (top.in_after_if) {
    b_->push_statement({If{top.condition, std::move(last), {}}});
  } else {
    b_->push_statement({If{top.condition, std::move(*top.after_if), std::move(last)}});
  }
  return {};
}

}  // namespace render::pixel_bender
