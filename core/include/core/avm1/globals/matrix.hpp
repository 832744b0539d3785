#pragma once
// flash.geom.Matrix: plain objects with `a`, `b`, `c`, `d`, `tx`, `ty`, read
// into the engine's matrix (float entries, twips translation), computed on
// there and written back by name; and the conversions other classes use.
#include <span>

#include "core/avm1/globals/declaration.hpp"
#include "render/matrix.hpp"

namespace kestrune::avm1::globals::matrix {

// Reads a, b, c, d, tx, ty in order, each converted at once; the first error ends it.
Result<render::Matrix> object_to_matrix(Activation& activation, Object object);
// Writes a, b, c, d, tx, ty in order; the first error ends it.
Result<void> apply_matrix_to_object(Activation& activation, const render::Matrix& matrix, Object object);
// A new Matrix made with the environment's own constructor; undefined when
// that is not a function.
Result<Value> matrix_to_object(Activation& activation, const render::Matrix& matrix);
// The "box" form (matrixType exactly "box": w, h, r, x, y) or else object_to_matrix.
Result<render::Matrix> gradient_object_to_matrix(Activation& activation, Object object);
// The six own stored values (no chain, no getters), or the identity when any is missing.
Result<render::Matrix> object_to_matrix_or_identity(Activation& activation, Object object);

Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::matrix
