/*
 * Parses XML text into the node tree under a document's root. replace_with_str pulls events from
 * the parser and keeps a stack of open elements; a start tag becomes a node under the innermost
 * one, and a matching end tag pops it. Malformed text ends the loop as a ParseFailure, whose
 * status is stored in the document, while errors such as a passed script limit leave at once
 * through the Result. Nodes made before a failure stay in the tree.
 */
#include "core/avm1/xml/xml_document.hpp"

#include <unordered_set>
#include <vector>

#include "common/xml_entities.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/script_limits.hpp"
#include "core/avm1/script_object.hpp"
#include "core/xml/markup_text.hpp"
#include "core/xml/pull_parser.hpp"
#include "fmt/format.h"

namespace kestrune::avm1 {

void native::XmlDocument::trace(gc::Tracer& tracer) const { tracer.trace(document); }

namespace xml_document {

namespace {

// A document of many nodes reads the script clock and the memory budget
// (which counts the nodes made) this often.
constexpr std::size_t kNodesBetweenLimitChecks = 4096;

ParseFailure failure(Status status, std::string message) { return ParseFailure{status, std::move(message)}; }

using xml::is_blank;
using xml::is_xml_space;

Status attribute_status(const xml::AttributeError& error, std::string_view attributes, std::size_t base) {
  switch (error.kind) {
    case xml::AttributeErrorKind::MissingEquals: return Status::Syntax;
    // Both positions count from the start of the input, so the base is subtracted first. With base
    // 2 and the attribute text " b=" (3 bytes), an error at 5 gives 3, which is the end, so
    // IllFormed; with " b=c" (4 bytes) the same 3 is inside, so UnquotedAttribute.
    case xml::AttributeErrorKind::UnquotedValue:
      // "=" with nothing after it is no value at all.
      return error.position - base >= attributes.size() ? Status::IllFormed : Status::UnquotedAttribute;
    case xml::AttributeErrorKind::UnclosedValue: return Status::IllFormed;
    case xml::AttributeErrorKind::MissingName: return Status::IllFormed;
  }
  return Status::IllFormed;
}

// The DOCTYPE text with every byte that is not plain printable ASCII written
// as an escape, quotes and backslashes included.
std::string ascii_escaped(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    // A plain char may be signed; without the cast a byte above 0x7F would be negative and miss
    // its two-digit hex form.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\'': out += "\\'"; break;
      case '\\': out += "\\\\"; break;
      default:
        // Works on bytes, not characters: a two-byte UTF-8 character such as C3 A9 comes out as
        // \xc3\xa9.
        if (c >= 0x20 && c <= 0x7E) out += static_cast<char>(c);
        else out += fmt::format("\\x{:02x}", c);
    }
  }
  return out;
}

// Gives a view into the caller's text, empty when there is nothing but spaces.
std::string_view skip_spaces(std::string_view text) {
  while (!text.empty() && is_xml_space(text.front())) text.remove_prefix(1);
  return text;
}

// Each byte becomes one code unit, so the UTF-8 bytes C3 A9 give two units, not one character.
AvmString bytes_as_units(gc::Mutation& mc, std::string_view bytes) {
  return AvmString::new_wstr(mc, wstr::WStr::from_latin1(bytes));
}

// A name given twice; a few attributes are compared pairwise, many through a set.
std::optional<std::string_view> duplicated_name(const std::vector<xml::Attribute>& attributes) {
  // Eight names need at most 28 comparisons and no allocation. Both ways report the first name, in
  // document order, that repeats an earlier one.
  constexpr std::size_t kPairwise = 8;
  if (attributes.size() <= kPairwise) {
    for (std::size_t i = 0; i < attributes.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (attributes[i].name == attributes[j].name) return attributes[i].name;
    return std::nullopt;
  }
  // The set holds views of the names, so the attributes must not change while it is in use.
  std::unordered_set<std::string_view> seen;
  for (const xml::Attribute& a : attributes)
    if (!seen.insert(a.name).second) return a.name;
  return std::nullopt;
}

// The element of a start tag: its attributes checked (quoted, each once),
// then stored from the last to the first, so that they enumerate in document
// order; an "id" enters the id map.
Result<std::variant<XmlNode, ParseFailure>> from_start_event(Activation& activation, const xml::Event& event,
                                                             Object id_map, std::vector<xml::Attribute>& scratch) {
  gc::Mutation& mc = activation.mc();
  if (auto read = event.read_attributes(scratch); !read) {
    // The attribute text starts after the '<' and the tag name: for a one-letter tag at position 0
    // the base is 0 + 1 + 1 = 2.
    const std::size_t base = event.position + 1 + event.text.size();
    return failure(attribute_status(read.error(), event.attributes, base), read.error().message());
  }
  // Checked before the node is made, so a repeated name leaves neither a node nor an id behind.
  if (const auto twice = duplicated_name(scratch))
    return failure(Status::Syntax, fmt::format("attribute '{}' given twice", *twice));
  const XmlNode node = xml_node::make(mc, kElementNode, AvmString::new_utf8(mc, event.text));
  const Object attributes = node.borrow()->attributes;
  for (auto it = scratch.rbegin(); it != scratch.rend(); ++it) {
    auto decoded = xml::unescape_avm1(it->value);
    if (!decoded) return failure(Status::IllFormed, decoded.error().message());
    const AvmString value = AvmString::new_utf8_cow(mc, std::move(*decoded));
    attributes.define_value(mc, AvmString::new_utf8(mc, it->name), Value(value), Attribute::None);
    // The key is the decoded value. The map holds script objects rather than nodes, so the
    // element's object is made here, which reads a prototype and may run script.
    if (it->name == "id") id_map.define_value(mc, value, Value(xml_node::script_object(activation, node)), Attribute::None);
  }
  return node;
}

// Blankness is judged before decoding, so a space written as a character reference still makes a
// text node. A failed decode is reported through `failed`, which ends the caller's loop.
void append_text(gc::Mutation& mc, XmlNode parent, std::string_view text, bool decode, bool ignore_white,
                 std::optional<ParseFailure>& failed) {
  if (text.empty() || (ignore_white && is_blank(text))) return;
  std::string content(text);
  if (decode) {
    auto decoded = xml::unescape_avm1(text);
    if (!decoded) {
      failed = failure(Status::IllFormed, decoded.error().message());
      return;
    }
    content = std::move(*decoded);
  }
  const XmlNode node = xml_node::make(mc, kTextNode, AvmString::new_utf8_cow(mc, std::move(content)));
  xml_node::append_child(mc, parent, node);
}

}  // namespace

// The root is an element without a name, so writing it out gives only its children. It is tied to
// the given object from the start, and script_object returns that object for it.
XmlDocument make(gc::Mutation& mc, Object object) {
  return XmlDocument::make(mc, XmlDocumentRecord{.root = xml_node::make_for(mc, kElementNode, std::nullopt, object),
                                                 .id_map = Object::bare(mc)});
}

Result<std::optional<ParseFailure>> replace_with_str(Activation& activation, XmlDocument document, AvmString text,
                                                     bool ignore_white) {
  gc::Mutation& mc = activation.mc();
  // This string must outlive the loop: the open element names are views that are compared with
  // later end tags.
  const std::string input = text.as_wstr().to_utf8_lossy().into_string();
  const XmlNode root = document.borrow()->root;
  const Object id_map = document.borrow()->id_map;
  // Cleared first, so that an earlier parse's failure does not outlast a successful one.
  document.borrow_mut(mc)->status = 0;

  // The open elements and their names as written, the root first.
  std::vector<std::pair<XmlNode, std::string_view>> open{{root, {}}};
  // Shared by all start tags so that its storage can be reused.
  std::vector<xml::Attribute> scratch;
  std::optional<ParseFailure> failed;
  std::size_t events = 0;
  xml::PullParser parser(input);
  bool finished = false;
  while (!failed && !finished) {
    // Counts events, not nodes: the first check comes at event 4096, the next at 8192.
    if (++events % kNodesBetweenLimitChecks == 0) OSTREL_TRY(check_script_limits(activation.context()));
    auto next = parser.next();
    if (!next) {
      failed = failure(Status::Syntax, next.error().message());
      break;
    }
    const xml::Event& event = *next;
    switch (event.kind) {
      case xml::EventKind::StartTag: {
        if (event.text.empty()) {
          // The break leaves only the switch; the loop ends because its condition sees `failed`.
          failed = failure(Status::IllFormed, "tag without a name");
          break;
        }
        auto element = OSTREL_TRY(from_start_event(activation, event, id_map, scratch));
        if (auto* f = std::get_if<ParseFailure>(&element)) {
          failed = std::move(*f);
          break;
        }
        const XmlNode node = std::get<XmlNode>(element);
        const XmlNode parent = open.back().first;
        xml_node::append_child(mc, parent, node);
        // The name is kept as written, so end tags must match it exactly: "</A>" does not close
        // "<a>".
        open.emplace_back(node, event.text);
        break;
      }
      case xml::EventKind::EndTag:
        // The root at the bottom must never be popped, since open.back() is read for every tag and
        // text. In "<a></a></b>" the stack is back to size 1 when "</b>" arrives.
        if (open.size() == 1) {
          failed = failure(Status::MismatchedEndTag, fmt::format("end tag '{}' closes no element", event.text));
        } else if (open.back().second != event.text) {
          failed = failure(Status::MismatchedEndTag,
                           fmt::format("end tag '{}' does not close '{}'", event.text, open.back().second));
        } else {
          open.pop_back();
        }
        break;
      case xml::EventKind::Text:
        append_text(mc, open.back().first, event.text, true, ignore_white, failed);
        break;
      case xml::EventKind::Cdata:
        append_text(mc, open.back().first, event.text, false, ignore_white, failed);
        break;
      // A comment makes no node; it is only checked.
      case xml::EventKind::Comment:
        if (event.text.find("--") != std::string_view::npos) failed = failure(Status::IllFormed, "'--' in a comment");
        break;
      case xml::EventKind::ProcessingInstruction: {
        const std::string_view content = event.text;
        // Other processing instructions are dropped without an error.
        if (!xml::is_xml_declaration(content)) break;
        // Skips the three letters "xml": from "xml version='1.0'" the test sees "version='1.0'".
        if (!skip_spaces(content.substr(3)).starts_with("version")) {
          failed = failure(Status::BadDeclaration, "XML declaration without a version");
          break;
        }
        document.borrow_mut(mc)->xml_decl = bytes_as_units(mc, "<?" + std::string(content) + "?>");
        break;
      }
      case xml::EventKind::Declaration: {
        if (!xml::starts_with_ignore_case(event.text, "DOCTYPE")) {
          failed = failure(Status::Syntax, "unrecognised markup after '<!'");
          break;
        }
        // Skips the seven letters of the keyword, which was matched in either case. The stored
        // text uses capitals and one space, so "<!doctype  a>" is kept as "<!DOCTYPE a>".
        const std::string_view content = skip_spaces(event.text.substr(7));
        if (content.empty()) {
          failed = failure(Status::IllFormed, "DOCTYPE without a name");
          break;
        }
        document.borrow_mut(mc)->doc_type_decl =
            AvmString::new_utf8(mc, "<!DOCTYPE " + ascii_escaped(content) + ">");
        break;
      }
      case xml::EventKind::Eof:
        // An element still open at the end is ill-formed too.
        if (open.size() > 1)
          failed = failure(Status::IllFormed, fmt::format("element '{}' is not closed", open.back().second));
        finished = true;
        break;
      case xml::EventKind::EmptyElement:
        // Not produced: this parser is made without empty_element_events,
        // so "<x/>" comes as a start tag and an end tag.
        break;
    }
  }
  if (failed) document.borrow_mut(mc)->status = static_cast<std::int8_t>(failed->status);
  // Appending does not touch the array script may hold of the root's children, so it is brought up
  // to date once, after a failure too, as the tree may have changed by then.
  OSTREL_TRY(xml_node::refresh_child_array(activation, root));
  return failed;
}

}  // namespace xml_document

}  // namespace kestrune::avm1
