#pragma once
// Nodes back to text: the E4X ToString of a node, its XML text, and the two
// escapes the interpreter's EscXElem and EscXAttr apply to strings.
#include <cstdint>
#include <span>
#include <vector>

#include "common/avm_string.hpp"
#include "core/avm2/e4x/node.hpp"
#include "core/avm2/error.hpp"
#include "wstr/buf.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::e4x {

// The settings of one node; its children get their own.
struct SerializerSettings {
  bool pretty = false;
  // Counted in 64 bits: a large prettyIndent times the depth passes 32 bits
  // long before the output is refused.
  std::uint64_t indent = 0;  // spaces written before the node
  std::uint64_t step = 0;    // spaces added per nesting level
};

// Appends the XML text of `node` to `out`. `ancestors`: the declarations
// already written above the node in this serialisation. Fails with #1000
// when the text would pass the longest string or the memory budget.
Result<void> to_xml_string(Context& cx, E4XNode node, wstr::WString& out, std::span<const E4XNamespace> ancestors,
                           SerializerSettings settings);

// XML.toXMLString: the settings of the player (pretty only when
// prettyPrinting is on and prettyIndent is zero or more).
Result<AvmString> xml_to_xml_string(Context& cx, E4XNode node);
// ToString: the value of text, CDATA and attributes; the texts of an element
// without element children; the XML text of everything else.
Result<AvmString> xml_to_string(Context& cx, E4XNode node);
// The ToString of a node with simple content (no settings involved).
AvmString simple_content_string(gc::Mutation& mc, E4XNode node);

// "&", "<" and ">" escaped.
AvmString escape_element_value(gc::Mutation& mc, AvmString s);
// "&", "<", the double quote, tab, line feed and carriage return escaped.
AvmString escape_attribute_value(gc::Mutation& mc, AvmString s);
void push_escaped_element_value(wstr::WString& out, wstr::WStr s);
void push_escaped_attribute_value(wstr::WString& out, wstr::WStr s);

}  // namespace kestrune::avm2::e4x
