#pragma once
// The engine's lenient XML pull parser, shared by HTML text, the AVM1 XML class
// and E4X. It reads bytes (which need not be UTF-8: a narrow engine string goes
// in byte for byte) and hands out one event at a time, every name and text a
// view into the input:
//   - end tags need not match any start tag: matching is the caller's business;
//   - "<x/>" is reported as a start tag followed by an end tag of the same name,
//     or as one empty-element event when the options ask for it;
//   - white space at the end of an end tag's name is ignored;
//   - text is raw: neither trimmed nor decoded, line breaks as written;
//   - comments are not checked for "--";
//   - a leading byte-order mark is skipped only when the options ask for it.
// Attributes are read on demand (StartTag::read_attributes) in XML mode: every
// value in quotes, no duplicate check. Reading never recurses and each event
// costs time linear in its own bytes, so hostile input cannot hang it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace kestrune::xml {

// One table of the parser's syntax errors: kind and message.
#define OSTREL_XML_SYNTAX_ERRORS(X)                            \
  X(UnclosedTag, "tag is not closed with '>'")                 \
  X(UnclosedComment, "comment is not closed with '-->'")       \
  X(UnclosedCdata, "CDATA section is not closed with ']]>'")   \
  X(UnclosedDeclaration, "declaration is not closed with '>'") \
  X(UnclosedProcessingInstruction, "processing instruction is not closed with '?>'")

enum class SyntaxErrorKind : std::uint8_t {
#define OSTREL_XML_ENUM(name, text) name,
  OSTREL_XML_SYNTAX_ERRORS(OSTREL_XML_ENUM)
#undef OSTREL_XML_ENUM
};

struct SyntaxError {
  SyntaxErrorKind kind;
  std::size_t position;  // byte offset of the construct that failed

  std::string message() const;
  friend bool operator==(const SyntaxError&, const SyntaxError&) = default;
};

// Errors in a start tag's attribute list.
#define OSTREL_XML_ATTRIBUTE_ERRORS(X)                      \
  X(MissingName, "attribute has no name before '='")        \
  X(MissingEquals, "attribute name is not followed by '='") \
  X(UnquotedValue, "attribute value is not in quotes")      \
  X(UnclosedValue, "attribute value has no closing quote")

enum class AttributeErrorKind : std::uint8_t {
#define OSTREL_XML_ENUM(name, text) name,
  OSTREL_XML_ATTRIBUTE_ERRORS(OSTREL_XML_ENUM)
#undef OSTREL_XML_ENUM
};

struct AttributeError {
  AttributeErrorKind kind;
  std::size_t position;  // byte offset in the parser's input

  std::string message() const;
  friend bool operator==(const AttributeError&, const AttributeError&) = default;
};

struct Attribute {
  std::string_view name;
  std::string_view value;  // as written between the quotes
  friend bool operator==(const Attribute&, const Attribute&) = default;
};

enum class EventKind : std::uint8_t {
  StartTag,
  EndTag,
  Text,
  Comment,
  Cdata,
  Declaration,            // "<!DOCTYPE ...>" and other "<!...>"
  ProcessingInstruction,  // "<?...?>"
  Eof,
  EmptyElement,  // "<x/>", with ParserOptions::empty_element_events only
};

struct Event {
  EventKind kind = EventKind::Eof;
  // StartTag, EmptyElement, EndTag: the name. Text, Comment, Cdata, Declaration,
  // ProcessingInstruction: the content between the delimiters.
  std::string_view text;
  // StartTag, EmptyElement: what follows the name inside the tag ("/" of an empty element excluded).
  std::string_view attributes;
  std::size_t position = 0;  // byte offset of the event's first byte

  // Reads `attributes` into `out` (cleared first), in order of appearance.
  [[nodiscard]] base::Result<void, AttributeError> read_attributes(std::vector<Attribute>& out) const;
};

struct ParserOptions {
  // Skip the bytes EF BB BF at the very start.
  bool skip_bom = false;
  // Report "<x/>" as one EmptyElement event instead of a start and an end tag.
  bool empty_element_events = false;
};

class PullParser {
public:
  explicit PullParser(std::string_view input, ParserOptions options = {});

  // The next event; Eof forever once the input is read. After a syntax error
  // the parser stays at Eof.
  [[nodiscard]] base::Result<Event, SyntaxError> next();

private:
  base::Result<Event, SyntaxError> read_markup();
  base::Result<Event, SyntaxError> read_delimited(std::size_t body_start, std::string_view close, EventKind kind,
                                                  SyntaxErrorKind error);
  base::Result<Event, SyntaxError> read_start_tag();
  base::Result<Event, SyntaxError> read_end_tag();
  base::Result<Event, SyntaxError> fail(SyntaxErrorKind kind, std::size_t position);

  std::string_view input_;
  ParserOptions options_;
  std::size_t pos_ = 0;
  bool pending_end_ = false;  // an empty-element tag's end tag is due
  Event pending_;
};

}  // namespace kestrune::xml
