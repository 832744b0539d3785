#pragma once
// One parsed AGAL program as a shader IR module with a single entry point
// "main" of the program's stage. The translation is a pure function of the
// program, the vertex-attribute formats of the draw and the device's limits;
// it needs no device. Its module still goes through the IR's validator.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "gpu/limits.hpp"
#include "render/agal/error.hpp"
#include "render/agal/types.hpp"
#include "render/shader_ir/module.hpp"

namespace render::agal {

// Per attribute slot va0 to va7, the format of its bound vertex buffer: the
// script-side Context3DVertexBufferFormat value (float1 0, float2 1, float3 2,
// float4 3, bytes4 4), or kNoAttribute when nothing is bound.
inline constexpr std::uint8_t kNoAttribute = 255;
inline constexpr std::size_t kAttributeCount = 8;
using VertexAttributeFormats = std::array<std::uint8_t, kAttributeCount>;
enum class VertexFormat : std::uint8_t { Float1, Float2, Float3, Float4, Bytes4 };

// Constant registers per program kind.
inline constexpr std::uint32_t kVertexConstants = 128;
inline constexpr std::uint32_t kFragmentConstants = 28;
// Temporary register numbers 0 to 63 and 64 nested if blocks are accepted.
inline constexpr std::uint32_t kMaxTemporaries = 64;
inline constexpr std::uint32_t kMaxIfNesting = 64;

struct TranslationLimits {
  // Varying registers v0 to v(N - 1) have a location; higher ones fail.
  std::uint32_t varying_locations = 8;
  // Four components per location, at most the IR's 32 locations.
  static TranslationLimits for_device(const ::gpu::Limits& limits);
};

enum class TranslationErrorKind : std::uint8_t {
  Agal,                        // the program itself is malformed (an AgalError)
  MissingVertexAttributeData,  // an attribute read from a slot with no buffer
  Unimplemented,               // what the translator does not support; text says what
  OutOfRange,                  // a register number or nesting past a limit; text says which
};

struct TranslationError {
  TranslationErrorKind kind = TranslationErrorKind::Unimplemented;
  std::string text;               // for Unimplemented and OutOfRange
  std::optional<AgalError> agal;  // for Agal
  std::uint8_t attribute = 0;     // for MissingVertexAttributeData
  // A program pair's parse or sampler-merge fault, as the same error type.
  static TranslationError from(AgalError error) { return {TranslationErrorKind::Agal, {}, std::move(error), 0}; }
  std::string message() const;
};

base::Result<shader_ir::Module, TranslationError> agal_to_ir(const ParsedShader& shader,
                                                             const VertexAttributeFormats& formats,
                                                             const TranslationLimits& limits = {});

}  // namespace render::agal
