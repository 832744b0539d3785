#pragma once
// QName: its constructor and call handler, and the accessors of the local
// name, the URI and the qualified text.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::q_name {

// new QName(name) or (namespace, name); a lone "*" is any name in any namespace.
Result<Value> construct(Context& cx, Value class_object, std::span<const Value> args);
// QName(q) is q; any other call constructs.
Result<Value> call_handler(Context& cx, Value class_object, std::span<const Value> args);

// "*" for any name; undefined on other receivers.
Result<Value> get_local_name(Context& cx, Value receiver, std::span<const Value> args);
// Null for any namespace; "" for a set of several namespaces.
Result<Value> get_uri(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> to_string(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::q_name
