#pragma once
// TextFormat: a character and paragraph format as scripts hold it. The
// object's payload is a cell with one format record whose every field is
// optional; the properties read and write the record, the text-field format
// methods copy it.
#include <optional>
#include <span>

#include "core/avm1/globals/declaration.hpp"
#include "core/avm1/native_object.hpp"

namespace kestrune::avm1::globals::text_format {

Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();
// getTextExtent(text, width): the text measured in a scratch field.
Result<Value> get_text_extent(Activation& activation, Object this_object, std::span<const Value> args);

// The record of a TextFormat object.
std::optional<gc::GcCell<native::TextFormatRecord>> record_of(Object object);
// A new TextFormat object of the running version's environment holding the
// format.
Object new_object(Activation& activation, html::TextFormat format);

}  // namespace kestrune::avm1::globals::text_format
