#pragma once
// Reads Pixel Bender bytecode: a plain run of records, each opening with its
// opcode byte, until the data ends. The bytes come from a movie, so every read
// is checked and every failure is a value.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "render/pixel_bender/shader.hpp"

namespace render::pixel_bender {

// X(kind, message); "{}" takes the error's detail.
#define OSTREL_PIXEL_BENDER_PARSER_ERRORS(X)                                           \
  X(InvalidConditionalRegisterKind, "Invalid conditional register kind")               \
  X(IncompatibleRegisterKinds, "Incompatible register kinds")                          \
  X(UnsupportedRegisterKinds, "Unsupported register kinds for opcode")                 \
  X(MissingOutputParameter, "Missing output parameter")                                \
  X(Io, "IO error: {}")                                                                \
  X(Utf8, "UTF-8 error: {}")                                                           \
  X(UnknownOpcode, "Unknown opcode")                                                   \
  X(UnexpectedMetaType, "Unexpected meta type {}")                                     \
  X(UnexpectedParamType, "Unexpected param type {}")                                   \
  X(MetadataOnTexture, "Tried to apply metadata to texture parameter {}")              \
  X(NonZeroNop, "Nop with non-zero operands")                                          \
  X(NonZeroMaskLowNibble, "Mask byte of a load or select with non-zero low nibble {}") \
  X(MatrixWithSwizzle, "Matrix operand with a swizzle or source size {}")              \
  X(InvalidParamMask, "Parameter mask {} does not fit its type")

enum class PixelBenderParserErrorKind : std::uint8_t {
#define OSTREL_PIXEL_BENDER_PARSER_ERROR_ENUM(kind, message) kind,
  OSTREL_PIXEL_BENDER_PARSER_ERRORS(OSTREL_PIXEL_BENDER_PARSER_ERROR_ENUM)
#undef OSTREL_PIXEL_BENDER_PARSER_ERROR_ENUM
};

// The inner text of an Io error: the data ended inside a field.
inline constexpr std::string_view kUnexpectedEnd = "failed to fill whole buffer";

struct PixelBenderParserError {
  PixelBenderParserErrorKind kind;
  std::string detail;
  // The display text.
  std::string message() const;
  bool operator==(const PixelBenderParserError&) const = default;
};

// With `validate` false the register-kind checks and the check for an output
// parameter are skipped; malformed data fails either way.
base::Result<PixelBenderShader, PixelBenderParserError> parse_shader(std::span<const std::uint8_t> bytes,
                                                                     bool validate);

}  // namespace render::pixel_bender
