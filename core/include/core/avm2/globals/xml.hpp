#pragma once
// The natives of the XML and XMLList classes that belong to the classes as
// a whole (settings, construction, calls as functions) and their string forms.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::xml {

// The constructor's body: (value, ignoreComments, ignoreProcessingInstructions,
// ignoreWhitespace). #1088 unless the text holds one element (or one node).
Result<Value> _init(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> to_string(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> to_xml_string(Context& cx, Value receiver, std::span<const Value> args);
// Null for nodes without a name.
Result<Value> local_name(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> length_of_one(Context& cx, Value receiver, std::span<const Value> args);
// `XML(v)`: an XML object stays itself, a one-item list gives its item.
Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);
Result<avm2::Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);

// The five static settings.
Result<Value> get_pretty_indent(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_pretty_indent(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_ignore_comments(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_ignore_comments(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_ignore_processing_instructions(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_ignore_processing_instructions(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_ignore_whitespace(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_ignore_whitespace(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_pretty_printing(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_pretty_printing(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::xml

namespace kestrune::avm2::globals::xml_list {

// The constructor's body: an XML object becomes the only item, anything
// else is parsed.
Result<Value> _init(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> length(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> to_xml_string(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> to_string(Context& cx, Value receiver, std::span<const Value> args);
// `XMLList(v)`: a list stays itself.
Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);
Result<avm2::Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);

}  // namespace kestrune::avm2::globals::xml_list
