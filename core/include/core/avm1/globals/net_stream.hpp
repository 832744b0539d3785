#pragma once
// NetStream: the script side of one of the player's net streams. The
// constructor makes the stream for its object; play, pause and seek drive it
// and the getters read its record. Status reports and script data come back
// to the object through the player's stream host.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::net_stream {

// Attaches a new idle stream reporting to `this`; answers undefined.
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::net_stream
