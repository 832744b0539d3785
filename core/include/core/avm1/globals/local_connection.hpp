#pragma once
// LocalConnection: movies in one player calling each other by name. A
// receiver registers a name with connect; a sender's send queues a call that
// the player's local-connection pump delivers, with the sender's status.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::local_connection {

// Attaches an unregistered record; answers `this`.
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::local_connection
