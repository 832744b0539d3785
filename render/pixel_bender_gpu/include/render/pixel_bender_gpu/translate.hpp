#pragma once
// Turns a parsed Pixel Bender shader into a vertex and a fragment module of
// the shader IR, with the sizes of the two parameter buffers. The bytecode is
// a movie's: every stop is an error value naming its cause.
//
// The fragment module's resources, all in bind group 0:
//   0, 1, 2  samplers (0 for nearest sampling, 1 for linear sampling, 2 unused)
//   3        uniform array of vec4<f32>: the float parameters, one slot each
//            (float2x2 one, float3x3 three, float4x4 four, by columns)
//   4        uniform array of vec4<i32>: the int and bool parameters
//   5        uniform vec4<f32>: when any component is non-zero, samples
//            outside the texture read zero
//   6 + n    the texture of texture parameter n
// Entry points: "filter__vertex_entry_point" (vertex module) and "main".
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "render/pixel_bender/shader.hpp"
#include "render/shader_ir/limits.hpp"
#include "render/shader_ir/module.hpp"

namespace render::pixel_bender {

// Bounds on what one shader may hold; beyond them the translation fails.
inline constexpr std::size_t kMaxOperations = 16384;
// The fragment function's expressions, which the module's validator bounds
// too: a kernel whose parameters and operations need more (matrix operands
// throughout, say) fails its translation rather than its validation.
inline constexpr std::size_t kMaxExpressions = shader_ir::kMaxExpressions;
// A sample inside the innermost If opens one block more (its zeroing test),
// so Ifs leave that level of the module's nesting bound free.
inline constexpr std::size_t kMaxIfNesting = shader_ir::kMaxBlockDepth - 1;

inline constexpr std::uint32_t kSamplerBinding = 0;  // + 0, 1, 2
inline constexpr std::uint32_t kFloatParametersBinding = 3;
inline constexpr std::uint32_t kIntParametersBinding = 4;
inline constexpr std::uint32_t kZeroedOutOfRangeBinding = 5;
inline constexpr std::uint32_t kTextureBinding = 6;  // + the texture index

struct TranslatedShader {
  shader_ir::Module vertex;
  shader_ir::Module fragment;
  std::uint64_t float_parameters_size = 16;
  std::uint64_t int_parameters_size = 16;
};

struct TranslationError {
  std::string message;
};

base::Result<TranslatedShader, TranslationError> translate_pixel_bender(const PixelBenderShader& shader);

// The shared filter vertex module, built once per process.
const shader_ir::Module& filter_vertex_module();

}  // namespace render::pixel_bender
