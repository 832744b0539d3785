#pragma once
// MovieClipLoader: loads a movie or image into a clip or level and tells its
// listeners, the loader itself first, how the load goes. The load and its
// events are the load manager's; this is the script-facing side.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::movie_clip_loader {

// The receiver's own "_listeners" (DONT_ENUM): an array holding the receiver.
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::movie_clip_loader
