/*
 * Turns text into E4X nodes and nodes back into text, so that tests can compare trees as strings.
 * Both parsing helpers make the same parser call, and differ in wanting one node or an error
 * number from it. The printing helpers return a failure as text in angle brackets, so it shows up
 * in the comparison. The flat form goes through the XML printer and switches a setting of the
 * shared context around that call, leaving pretty printing on.
 */
#pragma once
// Parsing, printing and naming helpers for the E4X tests.
#include <string>
#include <string_view>
#include <vector>

#include "../avm2_fixture.hpp"
#include "core/avm2/e4x/node.hpp"
#include "core/avm2/e4x/parse.hpp"
#include "core/avm2/e4x/serialize.hpp"

namespace kestrune::avm2::testing {

inline constexpr e4x::ParseSettings kKeepAll{false, false, false};

// The one top-level node of `text`; the test fails otherwise.
inline e4x::E4XNode parse_one(Context& cx, std::string_view text, e4x::ParseSettings settings = {}) {
  auto nodes = e4x::parse_utf8(cx, text, std::nullopt, settings);
  if (!nodes) ADD_FAILURE() << text << ": " << message_of(nodes.error());
  // A failed parse is reported here a second time. The empty text node lets the caller go on
  // without reading from an empty list.
  if (!nodes || nodes->size() != 1) {
    ADD_FAILURE() << text << " does not give one node";
    return e4x::E4XNode::text(cx.mc, str(cx, ""), std::nullopt);
  }
  return nodes->front();
}

// The error number of a failed parse, or 0.
inline std::int32_t parse_error(Context& cx, std::string_view text, e4x::ParseSettings settings = {}) {
  auto nodes = e4x::parse_utf8(cx, text, std::nullopt, settings);
  return nodes ? 0 : id_of(nodes.error());
}

inline std::string xml_text(Context& cx, e4x::E4XNode node) {
  auto s = e4x::xml_to_xml_string(cx, node);
  if (!s) return "<error " + message_of(s.error()) + ">";
  return s->display();
}

inline std::string to_string(Context& cx, e4x::E4XNode node) {
  auto s = e4x::xml_to_string(cx, node);
  if (!s) return "<error " + message_of(s.error()) + ">";
  return s->display();
}

// Printing without pretty printing.
inline std::string flat(Context& cx, e4x::E4XNode node) {
  cx.avm2.xml_settings.pretty_printing = false;
  std::string s = xml_text(cx, node);
  cx.avm2.xml_settings.pretty_printing = true;
  return s;
}

// Needs a node with content; at() throws when the index is past the last child.
inline e4x::E4XNode child(e4x::E4XNode n, std::size_t i) { return n.content()->children.at(i); }
inline std::size_t child_count(e4x::E4XNode n) { return n.content()->children.size(); }

}  // namespace kestrune::avm2::testing
