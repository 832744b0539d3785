#pragma once
// The Namespace class: its constructor and its two accessors.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::namespace_ {

// new Namespace(), (uri) or (prefix, uri); #1098 for a prefix on no namespace.
Result<Value> construct(Context& cx, Value class_object, std::span<const Value> args);
// Undefined when the namespace has no prefix.
Result<Value> get_prefix(Context& cx, Value receiver, std::span<const Value> args);
// "" for any namespace.
Result<Value> get_uri(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::namespace_
