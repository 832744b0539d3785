#pragma once
// NetConnection: the script side of one entry of the player's connection
// table, local (for playing files) or remoting over HTTP(S). The object
// keeps its entry's handle; the table reports the connection's status to it.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::net_connection {

// Attaches a record with no handle; answers undefined.
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::net_connection
