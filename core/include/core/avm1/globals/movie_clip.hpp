#pragma once
// MovieClip: the script face of a timeline clip. An instance is the clip's
// own script object, whose payload names the clip; every native acts on the
// clip behind its receiver and answers undefined on any other receiver. The
// class makes, numbers, reorders and removes display objects, drives the
// timeline, loads into the clip and answers geometric questions about it.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::movie_clip {

std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::movie_clip
