#pragma once
// AgalError: the first fault that parsing or the sampler merge found in a
// program. One table gives the kinds in their order with the fields each one
// carries; the script side maps each kind to its own error text.
#include <cstdint>
#include <string>
#include <string_view>

#include "render/agal/types.hpp"

namespace render::agal {

// Which of AgalError's fields a kind carries.
enum class AgalErrorFields : std::uint8_t {
  None,
  OperandToken,  // operand, token, shader_type
  ValueToken,    // value, token, shader_type
  Token,         // token, shader_type
  TokenDetail,   // token, shader_type, detail
};

// X(kind, fields). MalformedField, last, is a field value outside its encoding
// (register type 7, filter 6, fs8, ...) or a program beyond the token limit.
#define OSTREL_AGAL_ERRORS(X)                \
  X(EmptyProgram, None)                      \
  X(FragmentRegisterAsSource, OperandToken)  \
  X(IndirectNotAllowed, OperandToken)        \
  X(IndirectOnlyIntoConstants, OperandToken) \
  X(InvalidHeader, None)                     \
  X(InvalidOpcode, ValueToken)               \
  X(InvalidShaderType, None)                 \
  X(InvalidVersion, None)                    \
  X(ReadError, None)                         \
  X(ReadOutputRegister, OperandToken)        \
  X(SamplerConfigMismatch, Token)            \
  X(SamplerRegisterAsSource, OperandToken)   \
  X(WriteAttributeRegister, Token)           \
  X(WriteConstantRegister, Token)            \
  X(WriteFragmentRegister, Token)            \
  X(WriteSamplerRegister, Token)             \
  X(MalformedField, TokenDetail)

enum class AgalErrorKind : std::uint8_t {
#define OSTREL_AGAL_ERROR_ENUM(kind, fields) kind,
  OSTREL_AGAL_ERRORS(OSTREL_AGAL_ERROR_ENUM)
#undef OSTREL_AGAL_ERROR_ENUM
};

std::string_view agal_error_kind_name(AgalErrorKind kind);
AgalErrorFields agal_error_fields(AgalErrorKind kind);

struct AgalError {
  AgalErrorKind kind = AgalErrorKind::EmptyProgram;
  std::uint32_t token = 0;   // 1-based index of the offending token
  std::uint8_t operand = 0;  // 1 or 2
  std::uint32_t value = 0;   // the invalid opcode
  ShaderType shader_type = ShaderType::Vertex;
  std::string detail;  // what is malformed

  // The debug form, listing the kind's fields:
  // "InvalidOpcode { value: 43, token: 3, shader_type: Fragment }".
  std::string message() const;
  bool operator==(const AgalError&) const = default;
};

}  // namespace render::agal
