#pragma once
// flash.geom.Transform: a view of a clip's matrix, colour transform and stage
// bounds, by a movie-clip reference resolved at every access. One native
// serves every member: 0 is the constructor, 101 to 109 the properties.
#include <cstdint>
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::transform {

Result<Value> native(Activation& activation, Object this_object, std::span<const Value> args, std::uint16_t index);
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::transform
