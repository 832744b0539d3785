#pragma once
// The natives of XML instances that rename a node, replace its children,
// merge its texts or set its notification function.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::xml {

// Declares the namespace the argument makes (through `new Namespace`).
Result<Value> add_namespace(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> normalize(Context& cx, Value receiver, std::span<const Value> args);
// Replaces every child with the value, as the write x.* = value does.
Result<Value> set_children(Context& cx, Value receiver, std::span<const Value> args);
// #1117 for a name that is no XML name; text, CDATA and comments keep none.
Result<Value> set_local_name(Context& cx, Value receiver, std::span<const Value> args);
// Null clears the function.
Result<Value> set_notification(Context& cx, Value receiver, std::span<const Value> args);
// Elements and attributes take the namespace and declare it (an attribute
// on its parent); other kinds ignore the argument.
Result<Value> set_namespace(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::xml

namespace kestrune::avm2::globals::xml_list {

// On a list of exactly one item, as the item's XML method; else #1086.
Result<Value> set_children(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_local_name(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> add_namespace(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_namespace(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::xml_list
