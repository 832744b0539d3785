#pragma once
// The stable text of a module: its types, globals, each function's locals,
// expressions and blocks. Errors quote it, and so do the translators ("Unbalanced
// blocks: {}"). It reads modules that were never validated: a bad handle
// prints as such, and blocks deeper than the limit print as "…".
#include <string>

#include "render/shader_ir/module.hpp"
#include "render/shader_ir/validator.hpp"

namespace render::shader_ir {

std::string debug_form(const Module& module);
std::string debug_form(const TypeArena& types, const Function& function);
// A block at the given indentation (two spaces per level).
std::string debug_form(const TypeArena& types, const Block& block, std::size_t indent = 0);
// One expression: "e7 = compose vec3<f32> e4 e5 e6".
std::string expression_text(const TypeArena& types, const Function& function, ExprHandle expression);
// One statement, without its nested blocks: "store e3 e7", "if e2".
std::string statement_text(const Statement& statement);
// A type by handle: inline for scalars, vectors, matrices, images and samplers,
// "t3" for arrays and structs, "t?9" for a handle the arena does not hold.
std::string type_text(const TypeArena& types, TypeHandle type);
std::string value_type_text(const TypeArena& types, const ValueType& type);
std::string expr_type_text(const TypeArena& types, const ExprType& type);

}  // namespace render::shader_ir
