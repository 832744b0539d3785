#pragma once
// flash.geom.ColorTransform: eight doubles in a native payload (red, green,
// blue, alpha multipliers, then the four offsets), stored as written.
#include <array>
#include <optional>
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::color_transform {

using Channels = std::array<double, 8>;

// The eight values of an object carrying a ColorTransform payload.
std::optional<Channels> channels_of(Object object);
// A new ColorTransform made with the environment's own constructor.
Result<Value> make(Activation& activation, const Channels& channels);

Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::color_transform
