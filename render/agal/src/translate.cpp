// The translation's single forward pass: one case per opcode, the if/else
// block stack, and the entry point that returns the output registers.
#include "render/agal/translate.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "render/shader_ir/limits.hpp"
#include "translator.hpp"

namespace render::agal {

using namespace shader_ir;
using detail::out_of_range;
using detail::unimplemented;
using detail::Value;

// Four components make up one vec4 location, so a device that reports 60 components gives 60 / 4 =
// 15. The cap of 32 also keeps the 64-bit minimum well inside the range of the narrowing cast.
TranslationLimits TranslationLimits::for_device(const ::gpu::Limits& limits) {
  return {static_cast<std::uint32_t>(std::min<std::uint64_t>(limits.max_inter_stage_shader_components / 4, 32))};
}

std::string TranslationError::message() const {
  switch (kind) {
    case TranslationErrorKind::Agal: return agal ? "Agal(" + agal->message() + ")" : "Agal";
    case TranslationErrorKind::MissingVertexAttributeData:
      return fmt::format("MissingVertexAttributeData(va{})", attribute);
    case TranslationErrorKind::Unimplemented: return "Unimplemented(" + text + ")";
    case TranslationErrorKind::OutOfRange: return "OutOfRange(" + text + ")";
  }
  return text;
}

namespace detail {
namespace {

// The most expressions one operation adds (m44 with indirect rows), so that a
// check before each operation keeps the function inside the IR's limit.
constexpr std::size_t kExpressionsPerOperation = 96;

}  // namespace

// The shader, formats and limits are held by reference, so the arguments must outlive the
// translator. The body sets up what every program needs: the shared types, the constant registers,
// the output variable and the bottom of the block stack.
Translator::Translator(const ParsedShader& shader, const VertexAttributeFormats& formats,
                       const TranslationLimits& limits)
    : shader_(shader),
      formats_(formats),
      limits_(limits),
      vertex_(shader.shader_type == ShaderType::Vertex),
      constant_count_(vertex_ ? kVertexConstants : kFragmentConstants) {
  f32_ = module_.add_type(types::f32());
  vec2_ = module_.add_type(types::vec(2));
  vec3_ = module_.add_type(types::vec(3));
  vec4_ = module_.add_type(types::vec(4));
  mat3_ = module_.add_type(types::matrix(3));
  mat4_ = module_.add_type(types::matrix(4));
  const TypeHandle constants_type = module_.add_type(types::array(vec4_, constant_count_, 16));
  // The vertex constants take binding 0 and the fragment constants binding 1, so both stages can
  // share group 0. The samplers and textures in tex() start above them.
  constants_ = module_.add_global(
      {"constant_registers", AddressSpace::Uniform, ResourceBinding{0, vertex_ ? 0u : 1u}, constants_type});
  function_.name = "main";
  b_.emplace(function_);
  // finish() loads this variable as the clip position of a vertex program or the colour of a
  // fragment program.
  dest_temp_ = b_->add_local({"dest_temp", vec4_, std::nullopt});
  // This empty entry stands for the function body. It is never popped, so blocks_.back() is valid
  // in the block methods, and finish() expects it to be the one entry left.
  blocks_.emplace_back();
}

std::string Translator::block_debug(const BlockKind& block) {
  if (!block) return "Normal";
  return fmt::format("IfElse {{ condition: e{}, in_after_if: {} }}", block->condition.index, block->in_after_if);
}

// Works once per translator: finish() moves function_ into the module, and the module itself is
// moved out on return.
Result<Module> Translator::run() {
  for (const Operation& op : shader_.operations) {
    // The reserve is the worst case for one operation, so a program is refused as soon as fewer
    // than 96 free slots remain, even if its next operation would need just a few.
    if (function_.expressions.size() + kExpressionsPerOperation > kMaxExpressions) {
      return out_of_range(fmt::format("The program needs more than {} expressions", kMaxExpressions));
    }
    OSTREL_TRY(operation(op));
  }
  OSTREL_TRY(finish());
  return std::move(module_);
}

// Operations that shape control flow, and kil, emit statements and return here without touching a
// destination. The others compute a value first and store it afterwards, so a destination that is
// also a source is read before it is written.
Result<void> Translator::operation(const Operation& op) {
  if (vertex_ &&
      (op.opcode == Opcode::Tex || op.opcode == Opcode::Kil || op.opcode == Opcode::Ddx || op.opcode == Opcode::Ddy)) {
    return unimplemented(fmt::format("Unimplemented opcode {} in a vertex program", mnemonic(op.opcode)));
  }
  switch (op.opcode) {
    case Opcode::Ife:
    case Opcode::Ine:
    case Opcode::Ifg:
    case Opcode::Ifl: return open_if(op);
    case Opcode::Els: return else_branch();
    case Opcode::Eif: return end_if();
    case Opcode::Kil: return kil(op);
    default: break;
  }
  const std::optional<Value> result = OSTREL_TRY(compute(op));
  if (result) OSTREL_TRY(write_dest(op.dest, *result));
  return {};
}

// Builds the value of an operation without storing it. The width returned with it tells write_dest
// how many components the expression really has: 1 for a dot product, 3 for nrm, 4 for
// componentwise results.
Result<std::optional<Value>> Translator::compute(const Operation& op) {
  auto s1 = [&](std::uint8_t size = 4) -> Result<ExprHandle> { return OSTREL_TRY(read_source(op.source1, size)).expr; };
  auto binary = [&](BinaryOp o) -> Result<std::optional<Value>> {
    const ExprHandle a = OSTREL_TRY(s1());
    const ExprHandle b = OSTREL_TRY(source2(op, 4));
    return Value{push(Binary{o, a, b}), 4};
  };
  auto math1 = [&](MathFunction f) -> Result<std::optional<Value>> {
    const ExprHandle a = OSTREL_TRY(s1());
    // Math has three argument slots. A function of one argument repeats its operand, and math2
    // repeats the second, so that each slot holds a valid handle.
    return Value{push(Math{f, {a, a, a}}), 4};
  };
  auto math2 = [&](MathFunction f) -> Result<std::optional<Value>> {
    const ExprHandle a = OSTREL_TRY(s1());
    const ExprHandle b = OSTREL_TRY(source2(op, 4));
    return Value{push(Math{f, {a, b, b}}), 4};
  };
  auto compare = [&](BinaryOp o) -> Result<std::optional<Value>> {
    const ExprHandle a = OSTREL_TRY(s1());
    const ExprHandle b = OSTREL_TRY(source2(op, 4));
    // The comparison gives a vector of booleans, which As turns into 1.0 or 0.0 per component. For
    // sge, (2, 0, 1, 5) against (1, 1, 1, 1) becomes (1, 0, 1, 1).
    return Value{push(As{push(Binary{o, a, b}), ScalarKind::F32}), 4};
  };
  switch (op.opcode) {
    case Opcode::Mov: return Value{OSTREL_TRY(s1()), 4};
    case Opcode::Add: return binary(BinaryOp::Add);
    case Opcode::Sub: return binary(BinaryOp::Subtract);
    case Opcode::Mul: return binary(BinaryOp::Multiply);
    case Opcode::Div: return binary(BinaryOp::Divide);
    case Opcode::Rcp: {
      const ExprHandle a = OSTREL_TRY(s1());
      // The scalar 1.0 is spread over four components so that both operands of the division are
      // vectors: (2, 4, 1, 8) gives (0.5, 0.25, 1, 0.125).
      return Value{push(Binary{BinaryOp::Divide, push(Splat{4, literal(1.0f)}), a}), 4};
    }
    case Opcode::Min: return math2(MathFunction::Min);
    case Opcode::Max: return math2(MathFunction::Max);
    case Opcode::Frc: return math1(MathFunction::Fract);
    case Opcode::Sqt: return math1(MathFunction::Sqrt);
    case Opcode::Rsq: return math1(MathFunction::InverseSqrt);
    case Opcode::Pow: return math2(MathFunction::Pow);
    case Opcode::Log: return math1(MathFunction::Log2);
    case Opcode::Exp: return math1(MathFunction::Exp2);
    case Opcode::Nrm: {
      // Reading three components keeps w out of the length: (3, 0, 4, 9) normalizes to (0.6, 0,
      // 0.8).
      const ExprHandle a = OSTREL_TRY(s1(3));
      return Value{push(Math{MathFunction::Normalize, {a, a, a}}), 3};
    }
    case Opcode::Sin: return math1(MathFunction::Sin);
    case Opcode::Cos: return math1(MathFunction::Cos);
    case Opcode::Crs: {
      const ExprHandle a = OSTREL_TRY(s1(3));
      const ExprHandle b = OSTREL_TRY(source2(op, 3));
      return extend({push(Math{MathFunction::Cross, {a, b, b}}), 3});
    }
    case Opcode::Dp3:
    case Opcode::Dp4: {
      const std::uint8_t size = op.opcode == Opcode::Dp3 ? 3 : 4;
      const ExprHandle a = OSTREL_TRY(s1(size));
      const ExprHandle b = OSTREL_TRY(source2(op, size));
      return Value{push(Math{MathFunction::Dot, {a, b, b}}), 1};
    }
    case Opcode::Abs: return math1(MathFunction::Abs);
    case Opcode::Neg: return Value{push(Unary{UnaryOp::Negate, OSTREL_TRY(s1())}), 4};
    case Opcode::Sat: return math1(MathFunction::Saturate);
    case Opcode::M33: return matrix(op, 3, 3);
    case Opcode::M44: return matrix(op, 4, 4);
    case Opcode::M34: return matrix(op, 3, 4);
    case Opcode::Ddx: return math1(MathFunction::Dpdx);
    case Opcode::Ddy: return math1(MathFunction::Dpdy);
    case Opcode::Sge: return compare(BinaryOp::GreaterEqual);
    case Opcode::Slt: return compare(BinaryOp::Less);
    case Opcode::Seq: return compare(BinaryOp::Equal);
    case Opcode::Sne: return compare(BinaryOp::NotEqual);
    case Opcode::Tex: return tex(op);
    // Handled by operation().
    case Opcode::Ife:
    case Opcode::Ine:
    case Opcode::Ifg:
    case Opcode::Ifl:
    case Opcode::Els:
    case Opcode::Eif:
    case Opcode::Kil: break;
  }
  // An opcode value without a case ends up here as well, so the message prints the number rather
  // than relying on a mnemonic.
  return unimplemented(fmt::format("Unimplemented opcode {}", static_cast<int>(op.opcode)));
}

// Component i of the product is the dot product of row i (the register s2's
// number + i, read with s2's swizzle and addressing) and s1. m33 and m44 make
// the matrix from the rows as columns and transpose it; m34's rows are longer
// than the result, so it takes the three dot products.
Result<Value> Translator::matrix(const Operation& op, std::uint8_t rows, std::uint8_t columns) {
  const auto* s2 = std::get_if<SourceField>(&op.source2);
  if (!s2) return unimplemented("Expected SourceField");
  // The vector must be as long as a row: three components for m33, four for m44 and m34.
  const ExprHandle vector = OSTREL_TRY(read_source(op.source1, columns)).expr;
  std::vector<ExprHandle> row_values;
  // The index steps from one register to the next, so m44 with vc4 reads vc4, vc5, vc6 and vc7.
  for (std::uint32_t i = 0; i < rows; ++i) row_values.push_back(OSTREL_TRY(read_source(*s2, columns, i)).expr);
  if (rows == columns) {
    const ExprHandle m = push(Compose{rows == 3 ? mat3_ : mat4_, row_values});
    const ExprHandle product = push(Binary{BinaryOp::Multiply, push(Math{MathFunction::Transpose, {m, m, m}}), vector});
    return rows == 3 ? extend({product, 3}) : Value{product, 4};
  }
  std::vector<ExprHandle> parts;
  // With rows (1, 0, 0, 5), (0, 1, 0, 6), (0, 0, 1, 7) and the vector (2, 3, 4, 1), the dot
  // products are 7, 9 and 11, which extend() completes to (7, 9, 11, 1).
  for (ExprHandle row : row_values) parts.push_back(push(Math{MathFunction::Dot, {row, vector, vector}}));
  return extend({push(Compose{vec3_, std::move(parts)}), 3});
}

// The first tex on a register creates its texture and sampler globals; later ones reuse them. A
// register that is never sampled therefore adds no binding to the module.
Result<Value> Translator::tex(const Operation& op) {
  const auto* sampler = std::get_if<SamplerField>(&op.source2);
  if (!sampler) return unimplemented("Expected SamplerField");
  if (sampler->reg_type != RegisterType::Sampler) {
    return unimplemented(fmt::format("Invalid sample register type {}", register_type_name(sampler->reg_type)));
  }
  // This must come before the lookup below, since the register number indexes the fixed-size
  // textures_ array.
  if (sampler->reg_num >= kSamplerCount) {
    return out_of_range(fmt::format("Sampler register fs{} (fs0 to fs7)", sampler->reg_num));
  }
  // A reference, so that filling the slot below is remembered for the next tex on the same
  // register.
  std::optional<Texture>& texture = textures_[sampler->reg_num];
  const bool cube = sampler->dimension == Dimension::Cube;
  if (!texture) {
    const std::uint32_t n = sampler->reg_num;
    const TypeHandle image = module_.add_type(types::image(cube ? ImageDim::Cube : ImageDim::D2));
    const TypeHandle sampler_type = module_.add_type(types::sampler());
    // Samplers fs0 to fs7 take bindings 2 to 9 and their textures 10 to 17, so the ranges do not
    // meet. For fs3 that is sampler binding 5 and texture binding 13.
    texture = Texture{
        module_.add_global({fmt::format("texture{}", n), AddressSpace::Handle, ResourceBinding{0, 10 + n}, image}),
        module_.add_global(
            {fmt::format("sampler{}", n), AddressSpace::Handle, ResourceBinding{0, 2 + n}, sampler_type}),
        sampler->dimension};
  } else if (texture->dimension != sampler->dimension) {
    // The image type was fixed by the first use, and one global cannot be both a 2-D and a cube
    // image.
    return unimplemented(fmt::format("Texture {} sampled both as 2-D and as cube", sampler->reg_num));
  }
  // A cube map is addressed by a three-component direction, a 2-D texture by two coordinates.
  const ExprHandle coordinate = OSTREL_TRY(read_source(op.source1, cube ? 3 : 2)).expr;
  return Value{
      push(ImageSample{add(GlobalVariable{texture->texture}), add(GlobalVariable{texture->sampler}), coordinate}), 4};
}

// Discards the fragment when the selected source component is below zero. The test is on a single
// scalar, so the swizzle must name the same component four times, as ft0.w does.
Result<void> Translator::kil(const Operation& op) {
  const SourceField& s = op.source1;
  const std::uint8_t c = s.component(0);
  for (std::size_t i = 1; i < 4; ++i) {
    if (s.component(i) != c) {
      return unimplemented(
          fmt::format("Kil op with source swizzle involving multiple distinct components: {}", source_debug(s)));
    }
  }
  // The register is read unswizzled and the component picked afterwards: for ft0.w, c is 3 and the
  // test uses component 3 of the whole vector.
  SourceField whole = s;
  whole.swizzle = kIdentitySwizzle;
  const ExprHandle value = OSTREL_TRY(read_source(whole, 4)).expr;
  // The comparison is strict, so a value of exactly 0 keeps the fragment.
  const ExprHandle negative = push(Binary{BinaryOp::Less, component(value, c), literal(0.0f)});
  Block discard;
  discard.statements.push_back({Kill{}});
  // The discard block is complete when it is pushed, so it needs no entry on blocks_ and leaves
  // the pairing of an enclosing if with its eif alone.
  b_->push_statement({If{negative, std::move(discard), {}}});
  return {};
}

Result<void> Translator::open_if(const Operation& op) {
  // Counts just the entries that hold an if; the function body at the bottom of the stack does not
  // use up nesting depth.
  const std::size_t open = static_cast<std::size_t>(
      std::count_if(blocks_.begin(), blocks_.end(), [](const BlockKind& b) { return b.has_value(); }));
  if (open >= kMaxIfNesting) return out_of_range(fmt::format("More than {} nested if blocks", kMaxIfNesting));
  // Equal is the answer for ife, the one opcode not tested below.
  BinaryOp o = BinaryOp::Equal;
  if (op.opcode == Opcode::Ine) o = BinaryOp::NotEqual;
  if (op.opcode == Opcode::Ifg) o = BinaryOp::Greater;
  if (op.opcode == Opcode::Ifl) o = BinaryOp::Less;
  const ExprHandle a = OSTREL_TRY(read_source(op.source1, 4)).expr;
  const ExprHandle b = OSTREL_TRY(source2(op, 4));
  // One condition is needed from four comparisons, and all must hold. For ine this means that
  // every component differs: (1, 2, 3, 4) against (1, 0, 0, 0) fails because x is equal.
  const ExprHandle condition = push(Relational{RelationalFunction::All, push(Binary{o, a, b})});
  blocks_.push_back(IfElse{condition, {}, true});
  // Opened after the condition was pushed, so the condition is evaluated in the enclosing block,
  // where end_if() later places the If that uses it. Statements from here on go into the accept
  // branch.
  b_->open_block();
  return {};
}

Result<void> Translator::else_branch() {
  BlockKind& top = blocks_.back();
  // The first test also catches an els with no open if, because the function body's entry is
  // empty.
  if (!top || !top->in_after_if) return unimplemented("Multiple' els' opcodes for single 'if' opcode");
  // The finished accept branch is parked in the stack entry until eif, while the builder collects
  // the reject branch in a new block.
  top->after_if = *b_->close_block();
  top->in_after_if = false;
  b_->open_block();
  return {};
}

Result<void> Translator::end_if() {
  BlockKind top = std::move(blocks_.back());
  // The entry is popped after this check, so a stray eif leaves the function body's entry on the
  // stack.
  if (!top) return unimplemented(fmt::format("Eif opcode without matching 'if': {}", block_debug(top)));
  blocks_.pop_back();
  Block last = *b_->close_block();
  // The block just closed is the accept branch if there was no els, and the reject branch
  // otherwise. In the first case the reject branch is empty.
  Block accept = top->in_after_if ? std::move(last) : std::move(top->after_if);
  Block reject = top->in_after_if ? Block{} : std::move(last);
  // The inner block is closed by now, so the If lands in the block around it; this is what makes
  // nested ifs work from the inside out.
  b_->push_statement({If{top->condition, std::move(accept), std::move(reject)}});
  return {};
}

// Closes the program: checks that each if has met its eif, gathers the outputs into one structure,
// returns it and registers the entry point. It must run after the last operation, as it loads the
// final contents of the output variables.
Result<void> Translator::finish() {
  if (blocks_.size() != 1 || b_->depth() != 1) {
    if (!blocks_.empty() && blocks_.back()) {
      return unimplemented(fmt::format("Unfinished if statement: {}", block_debug(blocks_.back())));
    }
    std::string stack;
    for (const BlockKind& block : blocks_) stack += (stack.empty() ? "" : ", ") + block_debug(block);
    return unimplemented(fmt::format("Unbalanced blocks: [{}]", stack));
  }
  const ExprHandle position = push(Load{add(LocalVariable{dest_temp_})});
  // The two lists grow in step, because Compose matches values to structure members by position.
  std::vector<StructMember> members;
  std::vector<ExprHandle> values;
  if (vertex_) {
    members.push_back({"position", vec4_, BuiltIn::ClipPosition});
    values.push_back(position);
    for (const Varying& v : varyings_) {
      // The location is the register number, not the place in varyings_: a program that writes
      // just v2 outputs location 2, whatever the order of first use.
      members.push_back({fmt::format("varying_{}", v.number), vec4_, location(v.number)});
      values.push_back(push(Load{add(LocalVariable{v.local})}));
    }
  } else {
    members.push_back({"color", vec4_, location(0)});
    values.push_back(position);
  }
  const TypeHandle output = module_.add_type(
      types::structure(vertex_ ? "VertexOutput" : "FragmentOutput", std::move(members)));
  function_.result = FunctionResult{output, std::nullopt};
  b_->ret(push(Compose{output, std::move(values)}));
  // The builder has to be finished before function_ is moved into the entry point below.
  b_->finish();
  module_.entry_points.push_back(
      EntryPoint{"main", vertex_ ? Stage::Vertex : Stage::Fragment, false, std::move(function_)});
  return {};
}

}  // namespace detail

// Each call gets a fresh translator, so nothing carries over between programs, and the arguments
// need to live just as long as the call.
base::Result<shader_ir::Module, TranslationError> agal_to_ir(const ParsedShader& shader,
                                                             const VertexAttributeFormats& formats,
                                                             const TranslationLimits& limits) {
  detail::Translator translator(shader, formats, limits);
  return translator.run();
}

}  // namespace render::agal
