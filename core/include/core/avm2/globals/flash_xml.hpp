#pragma once
// The natives of the legacy XML document classes of flash.xml; the classes
// themselves are ActionScript in the built-in library.
#include <cstdint>
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2::globals::flash::xml::xml_node {

// XMLNode._escapeXML(text): the five XML special characters replaced by
// their entities, "&" first so that the inserted entities stay as they are;
// a text without any of them is returned as the same string, null as "null".
Result<Value> _escape_xml(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::flash::xml::xml_node

namespace kestrune::avm2::globals::flash::xml::xml_document {

// The kinds of readEvents' events, the numbers the library's parseXML reads.
enum class EventKind : std::int32_t { StartTag = 1, EndTag = 2, Text = 3, DocType = 10, XmlDeclaration = 13 };

// XMLDocument.readEvents(source, ignoreWhite): the source read as a flat
// array of (kind, text, attributes) triples, attributes an array of name and
// value pairs for a start tag and null otherwise. Every end tag closes the
// element opened last; entities are decoded, CDATA becomes text, comments and
// other processing instructions are dropped, and with ignoreWhite so is text
// of white space only. Reading stops at the first malformed construct,
// keeping the events before it; a source past the memory budget is
// Error #1000.
Result<Value> read_events(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::flash::xml::xml_document
