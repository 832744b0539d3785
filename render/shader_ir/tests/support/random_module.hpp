#pragma once
// Random modules that are valid by construction: every expression is made
// from values of the right types that are evaluated in the current block or
// one around it. They feed the validator, the back end and the compiler.
#include <cstdint>
#include <random>

#include "render/shader_ir/module.hpp"

namespace render::shader_ir::testing {

// One module with a fragment or a vertex entry point (by the seed), helper
// functions, uniforms, textures, locals, nested ifs and about `size`
// expressions in the entry point.
Module random_module(std::uint64_t seed, std::size_t size);

}  // namespace render::shader_ir::testing
