#pragma once
// flash.geom.Rectangle: plain objects with `x`, `y`, `width`, `height`; the
// derived edges and corners are getter/setter pairs on the prototype.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::rectangle {

Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::rectangle
