#pragma once
// The natives of XML and XMLList instances that read the nodes and their
// trees and answer new values; none of them changes a tree.
#include <cstdint>
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::xml {

// The natives of XML are bound to XML instances: the receiver is an XML object.
XmlObject receiver_xml(const Value& receiver);

// The name argument of the XML and XMLList natives that take one: a QName
// gives its name; undefined or null is #1010; anything else is read as a
// name string ("@a", "*", "a").
Result<Multiname> name_argument(Context& cx, const Value& v);
// The name argument of a native whose default is "*": any name when absent.
Result<Multiname> name_argument_or_any(Context& cx, std::span<const Value> args);
// Any local name in any namespace; with ATTRIBUTE, any attribute.
Multiname any_name(std::uint8_t flags);

Result<Value> attributes(Context& cx, Value receiver, std::span<const Value> args);
// An index name answers the receiver for 0 and undefined otherwise.
Result<Value> attribute(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> child(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> children(Context& cx, Value receiver, std::span<const Value> args);
// -1 without parent and for attributes.
Result<Value> child_index(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> comments(Context& cx, Value receiver, std::span<const Value> args);
// Only an XML object can be contained (an XMLList never is).
Result<Value> contains(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> copy(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> descendants(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> elements(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> has_complex_content(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> has_simple_content(Context& cx, Value receiver, std::span<const Value> args);
// Nearest first; the unnamed empty namespace when none is in scope.
Result<Value> in_scope_namespaces(Context& cx, Value receiver, std::span<const Value> args);
// A QName (marked as an attribute name for attributes), or null.
Result<Value> name(Context& cx, Value receiver, std::span<const Value> args);
// (whether a prefix was given, the prefix): `namespace()` of the library.
Result<Value> namespace_internal_impl(Context& cx, Value receiver, std::span<const Value> args);
// The declarations of an element that its parent does not have in scope.
Result<Value> namespace_declarations(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> node_kind(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> notification(Context& cx, Value receiver, std::span<const Value> args);
// A new XML object on every call; undefined without parent.
Result<Value> parent(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> processing_instructions(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> text(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::xml

namespace kestrune::avm2::globals::xml_list {

// The reads E4X defines for one XML value: a list of one item answers what
// the item's XML method does; any other length is #1086 with the method's name.
Result<Value> child_index(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> in_scope_namespaces(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> local_name(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> name(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> namespace_declarations(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> node_kind(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> namespace_internal_impl(Context& cx, Value receiver, std::span<const Value> args);

// The reads over every item, answering a new list, a truth value or the parent.
Result<Value> attributes(Context& cx, Value receiver, std::span<const Value> args);
// An index name reads that item, not an attribute.
Result<Value> attribute(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> child(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> children(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> comments(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> contains(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> copy(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> descendants(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> elements(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> has_complex_content(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> has_simple_content(Context& cx, Value receiver, std::span<const Value> args);
// The one parent all items share, as a new XML object; else undefined.
Result<Value> parent(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> processing_instructions(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> text(Context& cx, Value receiver, std::span<const Value> args);
// Normalizes element items; merges each run of text items into its first,
// deleting the others and an empty result. Answers the receiver.
Result<Value> normalize(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::xml_list
