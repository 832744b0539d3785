#pragma once
// XML: a document (xml/xml_document.hpp) whose object is also the script
// object of its root, so every XMLNode member works on it; it adds parsing,
// the declarations and status, node factories, and loads.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::xml_class {

// new XML([text]): an empty document, parsed from the text when one is given
// (undefined included); a malformed text is logged, never thrown.
Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::xml_class
