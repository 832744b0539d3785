#pragma once
// The accessors of QName: the local name, the URI and the qualified text.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::q_name {

// "*" for any name; undefined on other receivers.
Result<Value> get_local_name(Context& cx, Value receiver, std::span<const Value> args);
// Null for any namespace; "" for a set of several namespaces.
Result<Value> get_uri(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> to_string(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::q_name
