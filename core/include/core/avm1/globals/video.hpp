#pragma once
// Video: attachVideo, which gives a video object a net stream to show.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::video {

std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::video
