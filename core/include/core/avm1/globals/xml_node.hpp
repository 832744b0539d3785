#pragma once
// XMLNode: the script face of one node of an XML tree (xml/xml_node.hpp).
// Every member works on the node of `this`, which an XML object has too (its
// document's root), and answers neutrally on other objects.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::xml_node_class {

// new XMLNode(type, value): an element or text node (type modulo 256); with
// fewer than two arguments a text node with the empty value.
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::xml_node_class
