/*
 * Spells names, types, zero values and literals as GLSL text. The functions keep no state, so the
 * same module and index give the same name at a declaration and at each use. Identifiers go
 * through mangle, while type_name, declaration and zero look compound types up in the module's
 * arena and need handles that exist there.
 */
#include "glsl_names.hpp"

#include <cmath>
#include <cstring>

namespace render::shader_ir::glsl {
namespace {

constexpr std::size_t kNameLength = 24;

std::string_view vector_prefix(ScalarKind kind) {
  switch (kind) {
    case ScalarKind::F32: return "vec";
    case ScalarKind::I32: return "ivec";
    case ScalarKind::U32: return "uvec";
    case ScalarKind::Bool: return "bvec";
  }
  return "vec";
}
std::string_view scalar_name(ScalarKind kind) {
  switch (kind) {
    case ScalarKind::F32: return "float";
    case ScalarKind::I32: return "int";
    case ScalarKind::U32: return "uint";
    case ScalarKind::Bool: return "bool";
  }
  return "float";
}
std::string_view scalar_zero(ScalarKind kind) {
  switch (kind) {
    case ScalarKind::F32: return "0.0";
    case ScalarKind::I32: return "0";
    case ScalarKind::U32: return "0u";
    case ScalarKind::Bool: return "false";
  }
  return "0.0";
}

}  // namespace

// GLSL reserves names with two underscores in a row, so runs of other characters collapse to one
// and none is left at either end of the cleaned name. Prefix g, index 3 and the name "a -- b!"
// give _g3_a_b; a name without a usable character gives _g3.
std::string mangle(std::string_view prefix, std::uint32_t index, std::string_view name) {
  std::string out = fmt::format("_{}{}", prefix, index);
  std::string clean;
  for (char c : name) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (word) {
      clean += c;
    } else if (!clean.empty() && clean.back() != '_') {
      clean += '_';
    }
    // Tested after each character, so the cleaned name never exceeds kNameLength.
    if (clean.size() >= kNameLength) break;
  }
  while (!clean.empty() && clean.back() == '_') clean.pop_back();
  if (!clean.empty()) out += "_" + clean;
  return out;
}

std::string type_name(const Module& module, const ValueType& type) {
  using Shape = ValueType::Shape;
  switch (type.shape) {
    case Shape::Scalar: return std::string(scalar_name(type.kind));
    case Shape::Vector: return fmt::format("{}{}", vector_prefix(type.kind), type.size);
    case Shape::Matrix: return fmt::format("mat{}", type.size);
    case Shape::Struct: return mangle("t", type.type.index, module.types[type.type].name);
    case Shape::Array:
      return type_name(module, *value_type_of(module.types, std::get<Array>(module.types[type.type].inner).base));
    case Shape::Image:
      return std::get<Image>(module.types[type.type].inner).dim == ImageDim::Cube ? "textureCube" : "texture2D";
    case Shape::Sampler: return "sampler";
  }
  return "float";
}

std::string declaration(const Module& module, const ValueType& type, std::string_view name) {
  std::string out = fmt::format("{} {}", type_name(module, type), name);
  // type_name gave only the element type, so the size follows the name.
  if (type.shape == ValueType::Shape::Array)
    out += fmt::format("[{}]", std::get<Array>(module.types[type.type].inner).size);
  return out;
}

std::string zero(const Module& module, const ValueType& type) {
  using Shape = ValueType::Shape;
  switch (type.shape) {
    case Shape::Scalar: return std::string(scalar_zero(type.kind));
    case Shape::Vector: return fmt::format("{}({})", type_name(module, type), scalar_zero(type.kind));
    case Shape::Matrix: return fmt::format("mat{}(0.0)", type.size);
    case Shape::Struct: {
      // Members of a constructible struct are constructible, and earlier
      // types: the nesting is as deep as the arena's struct chain.
      std::string out = type_name(module, type) + "(";
      const auto& members = std::get<Struct>(module.types[type.type].inner).members;
      for (std::size_t i = 0; i < members.size(); ++i) {
        out += (i ? ", " : "") + zero(module, *value_type_of(module.types, members[i].type));
      }
      return out + ")";
    }
    default: return "0";
  }
}

std::string literal(const Literal& literal) {
  if (const float* f = std::get_if<float>(&literal.value)) {
    // GLSL has no literal for infinity or NaN, so the bits are spelled instead: positive infinity
    // becomes uintBitsToFloat(0x7f800000u).
    if (!std::isfinite(*f)) {
      std::uint32_t bits;
      std::memcpy(&bits, f, 4);
      return fmt::format("uintBitsToFloat(0x{:08x}u)", bits);
    }
    std::string text = fmt::format("{}", *f);
    // A float of 1 formats as 1, which GLSL would read as an int; 1e+20 is already a float.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    // The parentheses keep the minus sign from joining an operator before it. signbit catches
    // negative zero, which is not below 0.
    return *f < 0 || std::signbit(*f) ? "(" + text + ")" : text;
  }
  if (const auto* i = std::get_if<std::int32_t>(&literal.value)) {
    // GLSL reads a minus sign as an operator on 2147483648, which does not fit an int.
    if (*i == INT32_MIN) return "(-2147483647 - 1)";
    return *i < 0 ? fmt::format("({})", *i) : fmt::format("{}", *i);
  }
  if (const auto* u = std::get_if<std::uint32_t>(&literal.value)) return fmt::format("{}u", *u);
  return std::get<bool>(literal.value) ? "true" : "false";
}

std::string member_name(const Module& module, TypeHandle struct_type, std::uint32_t member) {
  return mangle("m", member, std::get<Struct>(module.types[struct_type].inner).members[member].name);
}

}  // namespace render::shader_ir::glsl
