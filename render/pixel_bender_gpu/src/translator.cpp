/*
 * Turns a decoded shader into a fragment module with a single entry point, plus the ready-made
 * vertex module. The run goes through fixed stages: types, bindings and shared constants first,
 * then parameter slots, a prologue that copies uniforms into register variables, the operations,
 * and an epilogue that returns the output register. Registers are function-local four-component
 * vectors created on first use, and all stages reach them through the same load and store pair.
 * Failures travel back as error values and end the run at once.
 */
#include "translator.hpp"

#include <fmt/format.h>

#include "render/shader_ir/debug_form.hpp"

namespace render::pixel_bender {

using namespace shader_ir;

namespace {

// Selects the table in registers_. Float and int registers with the same index are separate
// variables.
std::size_t kind_index(PixelBenderRegKind kind) { return kind == PixelBenderRegKind::Int ? 1 : 0; }

// A texture parameter makes get_if return null and so is never an output.
bool is_output(const PixelBenderParam& p) {
  const auto* normal = std::get_if<PixelBenderNormalParam>(&p);
  return normal && normal->qualifier == PixelBenderParamQualifier::Output;
}

}  // namespace

// Keeps a reference only, so the shader must outlive the translator.
Translator::Translator(const PixelBenderShader& shader) : shader_(shader) {}

// Good for one call per translator: at the end main_ and module_ are moved out into the result.
Translated<TranslatedShader> Translator::run() {
  if (shader_.operations.size() > kMaxOperations) {
    return translation_error(
        fmt::format("Too many operations: {} (at most {})", shader_.operations.size(), kMaxOperations));
  }
  t_.vec2 = module_.add_type(types::vec(2));
  t_.vec4 = module_.add_type(types::vec(4));
  t_.ivec4 = module_.add_type(types::vector(ScalarKind::I32, 4));
  t_.mat2 = module_.add_type(types::matrix(2));
  t_.mat3 = module_.add_type(types::matrix(3));
  t_.mat4 = module_.add_type(types::matrix(4));
  t_.image = module_.add_type(types::image(ImageDim::D2));
  t_.sampler = module_.add_type(types::sampler());

  GlobalHandle sampler_globals[3];
  for (std::uint32_t i = 0; i < 3; ++i) {
    sampler_globals[i] = module_.add_global(
        {fmt::format("sampler{}", i), AddressSpace::Handle, ResourceBinding{0, kSamplerBinding + i}, t_.sampler});
  }

  main_.arguments.push_back({"", t_.vec4, BuiltIn::FragmentPosition});
  main_.arguments.push_back({"", t_.vec2, Location{0, Interpolation::Perspective, Sampling::Center}});
  main_.result = FunctionResult{t_.vec4, Location{0}};
  // Room for what a typical operation makes, so that the arenas grow once.
  main_.expressions.reserve(64 + 24 * shader_.operations.size());
  main_.body.statements.reserve(16 + 6 * shader_.operations.size());
  // The builder works on main_ itself, so from here until the reset expressions and statements go
  // into main_.
  b_.emplace(main_);
  for (std::size_t i = 0; i < 3; ++i) samplers_[i] = add(GlobalVariable{sampler_globals[i]});
  zero_i_ = add(literal(std::int32_t{0}));
  zero_f_ = add(literal(0.0f));
  one_i_ = add(literal(std::int32_t{1}));
  one_f_ = add(literal(1.0f));
  // This and the other shared expressions are made in the outermost block, before any if opens.
  // That lets every branch use them; a value computed inside one branch could not be used in
  // another.
  zero_vec4_ = push(Splat{4, zero_f_});
  temp_ = add(LocalVariable{b_->add_local({"temp_vec4f_local", t_.vec4, std::nullopt})});
  fragment_position_ = add(FunctionArgument{0});

  const GlobalHandle mode = module_.add_global(
      {"zeroed_out_of_range_mode", AddressSpace::Uniform, ResourceBinding{0, kZeroedOutOfRangeBinding}, t_.vec4});
  const ExprHandle mode_value = push(Load{add(GlobalVariable{mode})});
  // Any nonzero component of the uniform switches the zeroing on; sample() combines this bool with
  // its range test.
  zeroing_ = push(Relational{RelationalFunction::Any, push(Binary{BinaryOp::NotEqual, mode_value, zero_vec4_})});

  add_sampler_wrapper();
  // The order matters: this assigns the slots and creates the uniform arrays that prologue()
  // reads, and the prologue must fill the registers before the first operation loads one.
  OSTREL_TRY(declare_parameters());
  OSTREL_TRY(prologue());
  OSTREL_TRY(within_expression_bound());
  // Checked after every operation, so a kernel over the bound stops growing
  // the arena at once.
  for (const Operation& o : shader_.operations) {
    OSTREL_TRY(operation(o));
    OSTREL_TRY(within_expression_bound());
  }
  OSTREL_TRY(epilogue());
  OSTREL_TRY(within_expression_bound());

  // Every If must be closed: the builder's only open block is then the body.
  if (!open_ifs_.empty())
    return translation_error(fmt::format("Unfinished if statement: {}", if_text(open_ifs_.back())));
  b_->finish();
  // The builder refers to main_, so it is destroyed before main_ is moved into the entry point.
  b_.reset();
  module_.entry_points.push_back(EntryPoint{"main", Stage::Fragment, false, std::move(main_)});

  TranslatedShader out;
  out.vertex = filter_vertex_module();
  out.fragment = std::move(module_);
  // Sixteen bytes for each four-component slot: 3 slots give 48 bytes. With no slots it is still
  // 16, to match the one-element array that declare_parameters() makes.
  out.float_parameters_size = 16ull * std::max<std::uint32_t>(float_slots_, 1);
  out.int_parameters_size = 16ull * std::max<std::uint32_t>(int_slots_, 1);
  return out;
}

Translated<void> Translator::within_expression_bound() const {
  // Exactly kMaxExpressions is still accepted. The check runs after the expressions were added, so
  // the arena can pass the bound by what one stage or operation makes.
  if (main_.expressions.size() <= kMaxExpressions) return {};
  return translation_error(fmt::format("Too many expressions: more than {}", kMaxExpressions));
}

void Translator::add_sampler_wrapper() {
  Function wrapper{.name = "sampler_wrapper",
                   .arguments = {{"image", t_.image, std::nullopt},
                                 {"sampler", t_.sampler, std::nullopt},
                                 {"coord", t_.vec2, std::nullopt}},
                   .result = FunctionResult{t_.vec4, std::nullopt}};
  FunctionBuilder b(wrapper);
  // The arguments are image, sampler and coordinate, in the order in which sample() passes them.
  b.ret(b.push_expression(
      ImageSample{b.add(FunctionArgument{0}), b.add(FunctionArgument{1}), b.add(FunctionArgument{2})}));
  b.finish();
  sampler_wrapper_ = module_.add_function(std::move(wrapper));
}

// Gives textures their bindings and the other inputs their slots. Float and int parameters are
// counted separately, each in declaration order, and whoever fills the uniform buffers must use
// the same layout.
Translated<void> Translator::declare_parameters() {
  for (const PixelBenderParam& param : shader_.params) {
    if (const auto* texture = std::get_if<PixelBenderTextureParam>(&param)) {
      if (texture->index < textures_.size() && textures_[texture->index]) {
        // One binding cannot hold two textures; the device would refuse the layout.
        return translation_error(fmt::format("Two texture parameters with index {}", texture->index));
      }
      const GlobalHandle g = module_.add_global({fmt::format("texture{}", texture->index), AddressSpace::Handle,
                                                 ResourceBinding{0, kTextureBinding + texture->index}, t_.image});
      // Indices may come in any order and with gaps: if 2 comes first, the table grows to three
      // entries and the first two stay empty.
      if (textures_.size() <= texture->index) textures_.resize(texture->index + 1u);
      textures_[texture->index] = g;
      continue;
    }
    const auto& p = std::get<PixelBenderNormalParam>(param);
    // Outputs take no slot, as they are not supplied from outside; epilogue() looks them up again.
    if (p.qualifier == PixelBenderParamQualifier::Output) continue;
    if (p.name == "_OutCoord") {
      // Filled from the fragment position in the prologue, so it takes no slot in the uniform
      // arrays either.
      out_coord_ = &p;
      continue;
    }
    // The type must be known to be valid before pixel_bender_type_info is asked about it.
    if (!is_pixel_bender_type(static_cast<std::uint8_t>(p.param_type))) {
      return translation_error(fmt::format("Unexpected param type {}", static_cast<int>(p.param_type)));
    }
    const PixelBenderTypeInfo& info = pixel_bender_type_info(p.param_type);
    switch (info.element) {
      case PixelBenderElementKind::Float: {
        // float2x2 packs into one slot; larger matrices take one per column.
        const std::uint32_t slots = info.matrix_size > 2 ? info.matrix_size : 1;
        slotted_.push_back({&p, float_slots_});
        // A float3x3 followed by a float takes slots 0 to 2 and then slot 3. Small types also use
        // a whole slot each.
        float_slots_ += slots;
        break;
      }
      case PixelBenderElementKind::Int:
        slotted_.push_back({&p, int_slots_});
        int_slots_ += 1;
        break;
      // Strings get neither a slot nor a register value.
      case PixelBenderElementKind::String: break;
    }
  }
  // At least one element, because a uniform array cannot have length zero. The stride of 16 is the
  // size of one four-component vector.
  const TypeHandle float_array = module_.add_type(types::array(t_.vec4, std::max<std::uint32_t>(float_slots_, 1), 16));
  const TypeHandle int_array = module_.add_type(types::array(t_.ivec4, std::max<std::uint32_t>(int_slots_, 1), 16));
  float_parameters_ = module_.add_global(
      {"shader_float_parameters", AddressSpace::Uniform, ResourceBinding{0, kFloatParametersBinding}, float_array});
  int_parameters_ = module_.add_global(
      {"shader_int_parameters", AddressSpace::Uniform, ResourceBinding{0, kIntParametersBinding}, int_array});
  return {};
}

// Copies each slotted parameter from its uniform array into its register, first giving it the
// shape that store_register expects for that register's channels.
Translated<void> Translator::prologue() {
  for (const Slotted& s : slotted_) {
    const PixelBenderReg& reg = s.param->reg;
    if (reg.channels.empty())
      return translation_error(fmt::format("Parameter register without channels: {}", debug_form(reg)));
    const bool floats = pixel_bender_type_info(s.param->param_type).element == PixelBenderElementKind::Float;
    const ExprHandle array = add(GlobalVariable{floats ? float_parameters_ : int_parameters_});
    // Reads the k-th slot of this parameter, counted from its first one.
    auto element = [&](std::uint32_t k) { return push(Load{push(AccessIndex{array, s.slot + k})}); };
    const PixelBenderRegChannel first = reg.channels.front();
    ExprHandle value;
    if (!is_matrix(first)) {
      // The whole slot is passed on. store_register takes its components in order, so a
      // two-channel register gets x and y, whichever channels it names.
      value = element(0);
    } else if (first == PixelBenderRegChannel::M2x2) {
      const ExprHandle v = element(0);
      // One slot (a, b, c, d) becomes the columns (a, b) and (c, d).
      value = push(Compose{t_.mat2, {push(Swizzle{2, v, {0, 1, 0, 0}}), push(Swizzle{2, v, {2, 3, 0, 0}})}});
    } else if (first == PixelBenderRegChannel::M3x3) {
      std::vector<ExprHandle> columns;
      // Each column fills a slot of its own, and the fourth component is dropped as padding.
      for (std::uint32_t c = 0; c < 3; ++c) columns.push_back(push(Swizzle{3, element(c), {0, 1, 2, 0}}));
      value = push(Compose{t_.mat3, std::move(columns)});
    } else {
      std::vector<ExprHandle> columns;
      for (std::uint32_t c = 0; c < 4; ++c) columns.push_back(element(c));
      value = push(Compose{t_.mat4, std::move(columns)});
    }
    OSTREL_TRY(store_register(value, reg));
  }
  // Comes after the parameters, so the position wins if both name the same register.
  if (out_coord_) OSTREL_TRY(store_register(fragment_position_, out_coord_->reg));
  return {};
}

Translated<void> Translator::epilogue() {
  const PixelBenderNormalParam* dest = nullptr;
  // Searches from the back, so with several outputs the last one declared is returned.
  for (auto it = shader_.params.rbegin(); it != shader_.params.rend() && !dest; ++it) {
    if (is_output(*it)) dest = &std::get<PixelBenderNormalParam>(*it);
  }
  if (!dest) return translation_error("Missing destination register!");
  const PixelBenderTypeOpcode type = dest->param_type;
  // Relies on the enumerators from TFloat to TFloat4 being consecutive, with the float vector
  // types between them.
  if (type < PixelBenderTypeOpcode::TFloat || type > PixelBenderTypeOpcode::TFloat4) {
    return translation_error(fmt::format("Invalid destination register type: {}", debug_form(type)));
  }
  if (dest->reg.channels.size() > 4) {
    return translation_error(fmt::format("Invalid 'dest' parameter register {}", debug_form(dest->reg)));
  }
  ExprHandle v = OSTREL_TRY(load_register(dest->reg, true));
  if (type != PixelBenderTypeOpcode::TFloat4) {
    // Types narrower than float4 carry no alpha of their own, so it is set to one: a float3 (r, g,
    // b) returns (r, g, b, 1).
    v = push(Compose{t_.vec4, {push(Swizzle{3, v, {0, 1, 2, 0}}), one_f_}});
  }
  b_->ret(v);
  return {};
}

// Returns a pointer expression to the whole register and creates its variable on first use. The
// channels are only checked here; picking components is left to the caller.
Translated<ExprHandle> Translator::register_variable(const PixelBenderReg& reg) {
  if (reg.channels.empty()) return translation_error(fmt::format("Register without channels: {}", debug_form(reg)));
  if (is_matrix(reg.channels.front())) {
    return translation_error(fmt::format("register_pointer cannot be used with matrix channel {}", debug_form(reg)));
  }
  auto& table = registers_[kind_index(reg.kind)];
  // Grows the table before a reference into it is taken, because resizing may move the entries.
  // The index is widened first so that adding one cannot wrap.
  if (table.size() <= reg.index) table.resize(std::size_t{reg.index} + 1);
  std::optional<LocalHandle>& entry = table[reg.index];
  if (!entry) {
    const bool is_int = reg.kind == PixelBenderRegKind::Int;
    entry = b_->add_local({fmt::format("local_{}_reg_{}", is_int ? "int" : "float", reg.index),
                           is_int ? t_.ivec4 : t_.vec4, std::nullopt});
  }
  return add(LocalVariable{*entry});
}

// With widen, colour channels always give four components; without it, one channel gives a scalar
// and more give a vector of that many. A matrix channel gives a matrix either way.
Translated<ExprHandle> Translator::load_register(const PixelBenderReg& reg, bool widen) {
  if (reg.channels.size() == 1 && is_matrix(reg.channels.front())) {
    // The kind comes from the bytecode's register word, so an int matrix is
    // the movie's mistake, not ours.
    if (reg.kind != PixelBenderRegKind::Float) return translation_error("Unexpected matrix element type");
    const std::uint32_t size = matrix_size(reg.channels.front());
    auto column_register = [&](std::uint32_t c) -> Translated<ExprHandle> {
      // Channel R only satisfies the checks of register_variable; the load takes the full
      // register.
      const ExprHandle p = OSTREL_TRY(register_variable({reg.index + c, {PixelBenderRegChannel::R}, reg.kind}));
      return push(Load{p});
    };
    // A 2x2 is packed into one register, while larger ones take a register per column: a 3x3 at
    // index 5 reads registers 5, 6 and 7.
    if (size == 2) {
      const ExprHandle r = OSTREL_TRY(column_register(0));
      return push(Compose{t_.mat2, {push(Swizzle{2, r, {0, 1, 0, 0}}), push(Swizzle{2, r, {2, 3, 0, 0}})}});
    }
    std::vector<ExprHandle> columns;
    for (std::uint32_t c = 0; c < size; ++c) {
      const ExprHandle r = OSTREL_TRY(column_register(c));
      columns.push_back(size == 3 ? push(Swizzle{3, r, {0, 1, 2, 0}}) : r);
    }
    return push(Compose{size == 3 ? t_.mat3 : t_.mat4, std::move(columns)});
  }
  const ExprHandle v = push(Load{OSTREL_TRY(register_variable(reg))});
  // Positions the source does not name repeat the fourth component. Channels R and G give the
  // pattern {0, 1, 3, 3}.
  std::array<std::uint8_t, 4> pattern{3, 3, 3, 3};
  for (std::size_t k = 0; k < reg.channels.size() && k < 4; ++k) {
    if (is_matrix(reg.channels[k])) {
      return translation_error(fmt::format("Unexpected source register channel: {}", debug_form(reg.channels[k])));
    }
    pattern[k] = static_cast<std::uint8_t>(reg.channels[k]);
  }
  if (widen) return push(Swizzle{4, v, pattern});
  if (reg.channels.size() == 1) return push(AccessIndex{v, pattern[0]});
  return push(Swizzle{static_cast<std::uint8_t>(std::min<std::size_t>(reg.channels.size(), 4)), v, pattern});
}

// Writes only the channels that reg names and leaves the others as they were. Matrices are laid
// out just as load_register reads them back.
Translated<void> Translator::store_register(ExprHandle value, const PixelBenderReg& reg) {
  if (reg.channels.size() == 1 && is_matrix(reg.channels.front())) {
    const std::uint32_t size = matrix_size(reg.channels.front());
    if (size == 2) {
      const ExprHandle c0 = push(AccessIndex{value, 0}), c1 = push(AccessIndex{value, 1});
      // Packs the columns (a, b) and (c, d) into one register as (a, b, c, d).
      const ExprHandle packed = push(Compose{
          t_.vec4,
          {push(AccessIndex{c0, 0}), push(AccessIndex{c0, 1}), push(AccessIndex{c1, 0}), push(AccessIndex{c1, 1})}});
      const ExprHandle p = OSTREL_TRY(
          register_variable({reg.index, {PixelBenderRegChannel::R}, PixelBenderRegKind::Float}));
      b_->store(p, packed);
      return {};
    }
    std::vector<PixelBenderRegChannel> channels = {PixelBenderRegChannel::R, PixelBenderRegChannel::G,
                                                   PixelBenderRegChannel::B, PixelBenderRegChannel::A};
    // Cut to the column height, so a 3x3 does not touch the fourth component of its registers.
    channels.resize(size);
    for (std::uint32_t c = 0; c < size; ++c) {
      // Recurses once per column with plain colour channels, so it cannot come back to this matrix
      // branch.
      OSTREL_TRY(store_register(push(AccessIndex{value, c}), {reg.index + c, channels, PixelBenderRegKind::Float}));
    }
    return {};
  }
  const ExprHandle p = OSTREL_TRY(register_variable(reg));
  const ScalarKind kind = reg.kind == PixelBenderRegKind::Int ? ScalarKind::I32 : ScalarKind::F32;
  for (std::size_t k = 0; k < reg.channels.size() && k < 4; ++k) {
    if (is_matrix(reg.channels[k])) {
      return translation_error(fmt::format("Unexpected to matrix channel for dst {}", debug_form(reg)));
    }
    // Component k of the value goes to the k-th named channel, not to the channel of the same
    // number: for B and A, components 0 and 1 are written there. The conversion to the register's
    // kind is what turns a comparison's 1.0 into the int 1.
    const ExprHandle component = push(As{push(AccessIndex{value, static_cast<std::uint32_t>(k)}), kind});
    b_->store(push(AccessIndex{p, static_cast<std::uint32_t>(reg.channels[k])}), component);
  }
  return {};
}

std::string Translator::block_text(const Block& block) const { return debug_form(module_.types, block); }

// Describes an unclosed if for an error message. It has to run while the builder still exists,
// since the unfinished branch lives in the builder's innermost open block.
std::string Translator::if_text(const IfElseBlock& block) const {
  const Block* current = b_ ? &b_->open_blocks().back() : nullptr;
  const Block empty;
  // Before Else the open block is the true branch; afterwards the true branch is the stored one
  // and the open block is the false branch.
  const Block& after_if = block.after_if ? *block.after_if : (current ? *current : empty);
  const Block& after_else = block.after_if && current ? *current : empty;
  return fmt::format("IfElse {{ after_if: {}, after_else: {}, in_after_if: {}, condition: e{} }}", block_text(after_if),
                     block_text(after_else), block.in_after_if, block.condition.index);
}

// The translator lives only for this call and the result is returned by value, so the caller need
// not keep the shader afterwards.
base::Result<TranslatedShader, TranslationError> translate_pixel_bender(const PixelBenderShader& shader) {
  return Translator(shader).run();
}

}  // namespace render::pixel_bender
