#pragma once
// XMLSocket: the script side of a TCP socket that sends and receives
// zero-terminated strings. The socket itself lives in the player's socket
// table; the events it reports (connection, data cut into messages at zero
// bytes, close) are delivered to the object's onConnect, onData and onClose
// by the player's socket pump.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::xml_socket {

// Attaches a socket record: no handle, empty buffer, time-out 20000 ms.
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::xml_socket
