#include "render/agal/error.hpp"

#include <fmt/format.h>

#include <array>

namespace render::agal {
namespace {

struct ErrorRow {
  std::string_view name;
  AgalErrorFields fields;
};

constexpr std::array kErrors = {
#define OSTREL_AGAL_ERROR_ROW(kind, fields) ErrorRow{#kind, AgalErrorFields::fields},
    OSTREL_AGAL_ERRORS(OSTREL_AGAL_ERROR_ROW)
#undef OSTREL_AGAL_ERROR_ROW
};
static_assert(static_cast<std::size_t>(AgalErrorKind::WriteSamplerRegister) == 15 &&
                  static_cast<std::size_t>(AgalErrorKind::MalformedField) == 16,
              "the script side's error numbers follow this order");

std::string_view shader_type_name(ShaderType type) { return type == ShaderType::Vertex ? "Vertex" : "Fragment"; }

}  // namespace

std::string_view agal_error_kind_name(AgalErrorKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i < kErrors.size() ? kErrors[i].name : "?";
}

AgalErrorFields agal_error_fields(AgalErrorKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i < kErrors.size() ? kErrors[i].fields : AgalErrorFields::None;
}

std::string AgalError::message() const {
  const std::string_view name = agal_error_kind_name(kind);
  const std::string_view type = shader_type_name(shader_type);
  switch (agal_error_fields(kind)) {
    case AgalErrorFields::None: return std::string(name);
    case AgalErrorFields::OperandToken:
      return fmt::format("{} {{ operand: {}, token: {}, shader_type: {} }}", name, operand, token, type);
    case AgalErrorFields::ValueToken:
      return fmt::format("{} {{ value: {}, token: {}, shader_type: {} }}", name, value, token, type);
    case AgalErrorFields::Token: return fmt::format("{} {{ token: {}, shader_type: {} }}", name, token, type);
    case AgalErrorFields::TokenDetail:
      return fmt::format("{} {{ token: {}, shader_type: {}, detail: \"{}\" }}", name, token, type, detail);
  }
  return std::string(name);
}

}  // namespace render::agal
