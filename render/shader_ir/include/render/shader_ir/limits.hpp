#pragma once
// Bounds on what a module may hold. The translators refuse input beyond them
// first; the validator, the debug form and the back end refuse it again, so no
// walk over a module recurses or allocates without a bound.
#include <cstddef>
#include <cstdint>

namespace render::shader_ir {

// Blocks inside blocks (if branches, nested blocks): the function body is depth 0.
inline constexpr std::size_t kMaxBlockDepth = 64;
// Expressions in one function's arena: room for a Pixel Bender kernel at its
// translator's bound of operations, of the four-channel arithmetic that
// fills common kernels (20 expressions each). The translators refuse
// programs that need more, so whatever they make validates.
inline constexpr std::size_t kMaxExpressions = 524288;
// Elements of one array type.
inline constexpr std::uint32_t kMaxArraySize = 65536;
// Bytes of one uniform global.
inline constexpr std::uint32_t kMaxUniformSize = 65536;
// Structs and arrays inside each other.
inline constexpr std::uint32_t kMaxTypeDepth = 16;
// Nesting of constant initialisers (compose of compose ...).
inline constexpr std::size_t kMaxConstantDepth = 16;

}  // namespace render::shader_ir
