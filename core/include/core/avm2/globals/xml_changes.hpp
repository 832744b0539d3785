#pragma once
// The natives of XML instances that rename a node, replace its children,
// merge its texts or set its notification function.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::xml {

// The child value the adding natives insert: before SWF 10 (root movie) a
// non-XML value is parsed as XML; from SWF 21 (calling movie) an XML child
// is first taken out of its parent; otherwise the value as it is.
Result<Value> value_to_xml_child(Context& cx, const Value& value);

// Adding children: appendChild writes at the end through the list of all
// children; the insert natives answer undefined for a reference child that
// is not one of the receiver's children.
Result<Value> append_child(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> prepend_child(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> insert_child_after(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> insert_child_before(Context& cx, Value receiver, std::span<const Value> args);
// Declares the namespace the argument makes (through `new Namespace`).
Result<Value> add_namespace(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> normalize(Context& cx, Value receiver, std::span<const Value> args);
// Replaces every child with the value, as the write x.* = value does.
Result<Value> set_children(Context& cx, Value receiver, std::span<const Value> args);
// #1117 for a name that is no XML name; text, CDATA and comments keep none.
Result<Value> set_local_name(Context& cx, Value receiver, std::span<const Value> args);
// Puts a copy of the value at the index the name spells, or where the
// first matching child was (the others removed); non-elements are left alone.
Result<Value> replace(Context& cx, Value receiver, std::span<const Value> args);
// Renames the node; a processing instruction or an empty URI takes no
// namespace. #1117 for a local name that is no XML name.
Result<Value> set_name(Context& cx, Value receiver, std::span<const Value> args);
// Removes the declarations of the namespace from the element and its
// element descendants, except where the element or an attribute uses it.
Result<Value> remove_namespace(Context& cx, Value receiver, std::span<const Value> args);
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
Result<Value> append_child(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> prepend_child(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> insert_child_after(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> insert_child_before(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> replace(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_name(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> remove_namespace(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::xml_list
