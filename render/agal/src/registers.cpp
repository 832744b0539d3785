// Reading source operands and writing destinations: registers by type,
// attributes by format, indirect constants, swizzles and write masks.
#include <fmt/format.h>

#include <bit>

#include "translator.hpp"

namespace render::agal::detail {

using namespace shader_ir;

std::unexpected<TranslationError> unimplemented(std::string text) {
  return std::unexpected(TranslationError{TranslationErrorKind::Unimplemented, std::move(text), std::nullopt, 0});
}
std::unexpected<TranslationError> out_of_range(std::string text) {
  return std::unexpected(TranslationError{TranslationErrorKind::OutOfRange, std::move(text), std::nullopt, 0});
}

std::string dest_debug(const DestField& d) {
  return fmt::format("DestField {{ register_type: {}, write_mask: {:#x}, reg_num: {} }}",
                     register_type_name(d.register_type), d.write_mask, d.reg_num);
}

std::string source_debug(const SourceField& s) {
  return fmt::format(
      "SourceField {{ direct_mode: {}, index_select: {}, index_type: {}, register_type: {}, swizzle: {:#x}, "
      "indirect_offset: {}, reg_num: {} }}",
      s.addressing == Addressing::Direct ? "Direct" : "Indirect", s.index_component,
      register_type_name(s.index_register_type), register_type_name(s.register_type), s.swizzle, s.indirect_offset,
      s.reg_num);
}

Value Translator::extend(Value value) {
  if (value.width >= 4) return value;
  std::vector<ExprHandle> parts{value.expr};
  for (std::uint8_t i = value.width; i < 3; ++i) parts.push_back(literal(0.0f));
  parts.push_back(literal(1.0f));
  return {push(Compose{vec4_, std::move(parts)}), 4};
}

Result<std::uint32_t> Translator::attribute(std::uint32_t number) {
  if (!vertex_)
    return unimplemented(fmt::format("Unimplemented source reg type {}", register_type_name(RegisterType::Attribute)));
  if (number >= kAttributeCount) return out_of_range(fmt::format("Attribute register va{} (va0 to va7)", number));
  if (attributes_[number]) return *attributes_[number];
  const std::uint8_t format = formats_[number];
  if (format == kNoAttribute) {
    return std::unexpected(TranslationError{
        TranslationErrorKind::MissingVertexAttributeData, {}, std::nullopt, static_cast<std::uint8_t>(number)});
  }
  TypeHandle type;
  switch (static_cast<VertexFormat>(format)) {
    case VertexFormat::Float1: type = f32_; break;
    case VertexFormat::Float2: type = vec2_; break;
    case VertexFormat::Float3: type = vec3_; break;
    case VertexFormat::Float4:
    case VertexFormat::Bytes4: type = vec4_; break;
    default: return out_of_range(fmt::format("Vertex attribute format {} for va{}", format, number));
  }
  const auto index = static_cast<std::uint32_t>(function_.arguments.size());
  function_.arguments.push_back({fmt::format("attribute{}", number), type, location(number)});
  attributes_[number] = index;
  return index;
}

Result<LocalHandle> Translator::temporary(std::uint32_t number) {
  if (number >= kMaxTemporaries) {
    return out_of_range(fmt::format("Temporary register {} (at most {} temporaries)", number, kMaxTemporaries));
  }
  auto [it, inserted] = temporaries_.try_emplace(number);
  if (inserted) it->second = b_->add_local({fmt::format("temporary{}", number), vec4_, std::nullopt});
  return it->second;
}

Result<std::size_t> Translator::varying(std::uint32_t number) {
  for (std::size_t i = 0; i < varyings_.size(); ++i) {
    if (varyings_[i].number == number) return i;
  }
  if (number >= limits_.varying_locations) {
    return out_of_range(
        fmt::format("Varying register v{} (the device has {} locations)", number, limits_.varying_locations));
  }
  Varying v{number, {}, 0};
  if (vertex_) {
    v.local = b_->add_local({fmt::format("varying_{}", number), vec4_, std::nullopt});
  } else {
    v.argument = static_cast<std::uint32_t>(function_.arguments.size());
    function_.arguments.push_back({fmt::format("varying_{}", number), vec4_, location(number)});
  }
  varyings_.push_back(v);
  return varyings_.size() - 1;
}

Result<Value> Translator::read_register(RegisterType type, std::uint32_t number) {
  switch (type) {
    case RegisterType::Attribute: {
      const std::uint32_t argument = OSTREL_TRY(attribute(number));
      const auto* inner = &module_.types[function_.arguments[argument].type].inner;
      const std::uint8_t width = std::holds_alternative<Vector>(*inner) ? std::get<Vector>(*inner).size : 1;
      return Value{add(FunctionArgument{argument}), width};
    }
    case RegisterType::Constant: {
      if (number >= constant_count_) {
        return out_of_range(fmt::format("Constant register {} (the program has {})", number, constant_count_));
      }
      return Value{push(Load{component(add(GlobalVariable{constants_}), number)}), 4};
    }
    case RegisterType::Temporary: {
      const LocalHandle local = OSTREL_TRY(temporary(number));
      return Value{push(Load{add(LocalVariable{local})}), 4};
    }
    case RegisterType::Varying: {
      const Varying& v = varyings_[OSTREL_TRY(varying(number))];
      if (vertex_) return Value{push(Load{add(LocalVariable{v.local})}), 4};
      return Value{add(FunctionArgument{v.argument}), 4};
    }
    default: return unimplemented(fmt::format("Unimplemented source reg type {}", register_type_name(type)));
  }
}

Result<Value> Translator::read_source(const SourceField& s, std::uint8_t size, std::uint32_t row) {
  Value value;
  if (s.addressing == Addressing::Direct) {
    value = OSTREL_TRY(read_register(s.register_type, std::uint32_t{s.reg_num} + row));
  } else {
    if (s.register_type != RegisterType::Constant) {
      return unimplemented(
          fmt::format("Unimplemented register type in indirect mode {}", register_type_name(s.register_type)));
    }
    const Value index_register = extend(OSTREL_TRY(read_register(s.index_register_type, s.reg_num)));
    const ExprHandle selected = component(index_register.expr, s.index_component);
    const ExprHandle as_int = push(As{selected, ScalarKind::I32});
    const auto offset = static_cast<std::int32_t>(std::uint32_t{s.indirect_offset} + row);
    const ExprHandle index = push(Binary{BinaryOp::Add, as_int, add(shader_ir::literal(offset))});
    // The index is clamped to the array when the shader runs.
    value = {push(Load{push(Access{add(GlobalVariable{constants_}), index})}), 4};
  }
  // Every value is four components wide from here on: the operations that
  // read fewer take them through the swizzle.
  value = extend(value);
  if (s.swizzle == kIdentitySwizzle && size == 4) return value;
  Swizzle swizzle{size, value.expr, {}};
  for (std::size_t i = 0; i < 4; ++i) swizzle.pattern[i] = s.component(i);
  return Value{push(swizzle), size};
}

Result<ExprHandle> Translator::source2(const Operation& op, std::uint8_t size) {
  const auto* s = std::get_if<SourceField>(&op.source2);
  if (!s) return unimplemented("Expected SourceField");
  return OSTREL_TRY(read_source(*s, size)).expr;
}

Result<void> Translator::write_dest(const DestField& d, Value value) {
  ExprHandle pointer;
  switch (d.register_type) {
    case RegisterType::Temporary: pointer = add(LocalVariable{OSTREL_TRY(temporary(d.reg_num))}); break;
    case RegisterType::Output: pointer = add(LocalVariable{dest_temp_}); break;
    case RegisterType::Varying:
      if (vertex_) {
        pointer = add(LocalVariable{varyings_[OSTREL_TRY(varying(d.reg_num))].local});
        break;
      }
      [[fallthrough]];
    default: return unimplemented(fmt::format("Unimplemented dest reg type: {}", dest_debug(d)));
  }
  if (d.write_mask == kMaskAll && value.width == 4) {
    b_->store(pointer, value.expr);
    return {};
  }
  const bool single = std::popcount(d.write_mask) == 1;
  for (std::uint32_t c = 0; c < 4; ++c) {
    if (!(d.write_mask & (1u << c))) continue;
    ExprHandle part;
    if (value.width == 1) {
      part = value.expr;
    } else if (single) {
      part = component(value.expr, 0);
    } else if (c < value.width) {
      part = component(value.expr, c);
    } else {
      continue;  // a three-component result leaves w as it was
    }
    b_->store(component(pointer, c), part);
  }
  return {};
}

}  // namespace render::agal::detail
