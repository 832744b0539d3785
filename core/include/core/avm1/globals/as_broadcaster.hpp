#pragma once
// AsBroadcaster: the class's natives and the broadcast routine that the
// player's own broadcasters use too.
#include <span>

#include "core/avm1/as_broadcaster.hpp"
#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::as_broadcaster {

// Calls the named method (or, for an empty name, the listener itself) on
// every listener; true when the listener list was not empty.
Result<bool> broadcast_internal(Activation& activation, Object broadcaster, std::span<const Value> args,
                                AvmString name);

}  // namespace kestrune::avm1::as_broadcaster

namespace kestrune::avm1::globals::as_broadcaster {

Result<Value> initialize(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> add_listener(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> remove_listener(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> broadcast_message(Activation& activation, Object this_object, std::span<const Value> args);

// initialize, then the three broadcaster functions, in this order.
std::span<const Declaration> constructor_declarations();

}  // namespace kestrune::avm1::globals::as_broadcaster
