/*
 * Splits XML text into events, one for each call of next(), by moving pos_ forward through the
 * input without building a tree. next() first hands out a queued end event, then either takes the
 * text up to the next "<" or lets read_markup() choose a reader by the opening characters.
 * Attributes stay raw in the start event until read_attributes() parses them. Syntax errors go
 * through fail(), which moves to the end of the input. End tags are not matched against start tags
 * here.
 */
#include "core/xml/pull_parser.hpp"

#include <fmt/format.h>

#include <array>

namespace kestrune::xml {
namespace {

// Indexed by the numeric value of the error kind, so the order of the macro list must agree with
// the enumerators. The same holds for the attribute table.
constexpr std::array kSyntaxMessages = {
#define OSTREL_XML_TEXT(name, text) std::string_view(text),
    OSTREL_XML_SYNTAX_ERRORS(OSTREL_XML_TEXT)
#undef OSTREL_XML_TEXT
};
constexpr std::array kAttributeMessages = {
#define OSTREL_XML_TEXT(name, text) std::string_view(text),
    OSTREL_XML_ATTRIBUTE_ERRORS(OSTREL_XML_TEXT)
#undef OSTREL_XML_TEXT
};

constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_spaces(std::string_view s, std::size_t i) {
  while (i < s.size() && is_space(s[i])) ++i;
  return i;
}

std::string_view trim_end(std::string_view s) {
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string SyntaxError::message() const {
  return fmt::format("{} (at byte {})", kSyntaxMessages[static_cast<std::size_t>(kind)], position);
}

std::string AttributeError::message() const {
  return fmt::format("{} (at byte {})", kAttributeMessages[static_cast<std::size_t>(kind)], position);
}

// Meant for start and empty-element events. Values are stored raw, without their quotes, and
// repeated names are all kept. On an error, out still holds the attributes read before it.
base::Result<void, AttributeError> Event::read_attributes(std::vector<Attribute>& out) const {
  out.clear();
  const std::string_view s = attributes;
  // Offsets in errors count from the start of the parser's input; `attributes`
  // begins this many bytes after the tag's "<".
  const std::size_t base = position + 1 + text.size();
  // For "<a b>" at byte 0 the raw attributes are " b" and base is 2. The missing "=" is noticed at
  // offset 2, so the error reports byte 4, the ">".
  auto fail = [&](AttributeErrorKind kind, std::size_t at) { return std::unexpected(AttributeError{kind, base + at}); };
  std::size_t i = skip_spaces(s, 0);
  while (i < s.size()) {
    const std::size_t name_start = i;
    while (i < s.size() && !is_space(s[i]) && s[i] != '=') ++i;
    if (i == name_start) return fail(AttributeErrorKind::MissingName, i);
    const std::string_view name = s.substr(name_start, i - name_start);
    i = skip_spaces(s, i);
    if (i >= s.size() || s[i] != '=') return fail(AttributeErrorKind::MissingEquals, i);
    i = skip_spaces(s, i + 1);
    if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return fail(AttributeErrorKind::UnquotedValue, i);
    const char quote = s[i];
    // Only the quote character that opened the value closes it, so the other kind may appear
    // inside.
    const std::size_t close = s.find(quote, i + 1);
    if (close == std::string_view::npos) return fail(AttributeErrorKind::UnclosedValue, i);
    out.push_back(Attribute{name, s.substr(i + 1, close - i - 1)});
    i = skip_spaces(s, close + 1);
  }
  return {};
}

// Only a view of the input is kept, so its bytes must outlive the parser. Skipping the byte order
// mark moves pos_ alone, so a tag right after it reports position 3.
PullParser::PullParser(std::string_view input, ParserOptions options) : input_(input), options_(options) {
  if (options.skip_bom && input_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

// With pos_ at the end, the call after an error returns Eof instead of trying the same markup
// again.
base::Result<Event, SyntaxError> PullParser::fail(SyntaxErrorKind kind, std::size_t position) {
  pos_ = input_.size();
  return std::unexpected(SyntaxError{kind, position});
}

base::Result<Event, SyntaxError> PullParser::next() {
  // This must come before the end-of-input test: when "<a/>" ends the input, its end event is
  // still waiting here.
  if (pending_end_) {
    pending_end_ = false;
    return pending_;
  }
  if (pos_ >= input_.size()) return Event{EventKind::Eof, {}, {}, input_.size()};
  if (input_[pos_] == '<') return read_markup();
  const std::size_t start = pos_;
  const std::size_t lt = input_.find('<', pos_);
  pos_ = lt == std::string_view::npos ? input_.size() : lt;
  // Text is passed on as it stands, with entities undecoded, and a run of spaces between tags is
  // an event too.
  return Event{EventKind::Text, input_.substr(start, pos_ - start), {}, start};
}

base::Result<Event, SyntaxError> PullParser::read_markup() {
  const std::string_view rest = input_.substr(pos_);
  // Comments and CDATA must be tested before the plain "<!" below, which would otherwise take them
  // for declarations.
  if (rest.starts_with("<!--"))
    return read_delimited(pos_ + 4, "-->", EventKind::Comment, SyntaxErrorKind::UnclosedComment);
  if (rest.starts_with("<![CDATA["))
    return read_delimited(pos_ + 9, "]]>", EventKind::Cdata, SyntaxErrorKind::UnclosedCdata);
  if (rest.starts_with("<?"))
    return read_delimited(pos_ + 2, "?>", EventKind::ProcessingInstruction,
                          SyntaxErrorKind::UnclosedProcessingInstruction);
  if (rest.starts_with("<!")) {
    // A declaration ends at the first ">" outside its internal subset ("[...]").
    const std::size_t start = pos_;
    // Counts open brackets, so in "<!DOCTYPE a [<!ENTITY b 'c'>]>" the first ">" is passed over at
    // depth 1 and the last one ends the declaration.
    int depth = 0;
    for (std::size_t i = pos_ + 2; i < input_.size(); ++i) {
      const char c = input_[i];
      if (c == '[') {
        ++depth;
      } else if (c == ']' && depth > 0) {
        --depth;
      } else if (c == '>' && depth == 0) {
        pos_ = i + 1;
        return Event{EventKind::Declaration, input_.substr(start + 2, i - start - 2), {}, start};
      }
    }
    return fail(SyntaxErrorKind::UnclosedDeclaration, start);
  }
  if (rest.starts_with("</")) return read_end_tag();
  return read_start_tag();
}

// The search starts after the opening characters, so these cannot serve as part of the close. For
// "<!-- a -->" at byte 0 the body starts at 4, the close is found at 7, the text is " a " and pos_
// becomes 10.
base::Result<Event, SyntaxError> PullParser::read_delimited(std::size_t body_start, std::string_view close,
                                                            EventKind kind, SyntaxErrorKind error) {
  const std::size_t start = pos_;
  const std::size_t end = input_.find(close, body_start);
  if (end == std::string_view::npos) return fail(error, start);
  pos_ = end + close.size();
  return Event{kind, input_.substr(body_start, end - body_start), {}, start};
}

base::Result<Event, SyntaxError> PullParser::read_end_tag() {
  const std::size_t start = pos_;
  const std::size_t gt = input_.find('>', start + 2);
  if (gt == std::string_view::npos) return fail(SyntaxErrorKind::UnclosedTag, start);
  pos_ = gt + 1;
  // Spaces are allowed before the ">", so "</a >" gives the name "a".
  return Event{EventKind::EndTag, trim_end(input_.substr(start + 2, gt - start - 2)), {}, start};
}

base::Result<Event, SyntaxError> PullParser::read_start_tag() {
  const std::size_t start = pos_;
  // The tag ends at the first ">" outside quotes, so a quoted value may hold ">".
  char quote = 0;
  std::size_t gt = std::string_view::npos;
  for (std::size_t i = start + 1; i < input_.size(); ++i) {
    const char c = input_[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      gt = i;
      break;
    }
  }
  if (gt == std::string_view::npos) return fail(SyntaxErrorKind::UnclosedTag, start);
  pos_ = gt + 1;
  std::string_view body = input_.substr(start + 1, gt - start - 1);
  // The slash is removed before the name is split off; otherwise "<a/>" would be named "a/".
  const bool empty_element = body.ends_with('/');
  if (empty_element) body.remove_suffix(1);
  std::size_t name_end = 0;
  while (name_end < body.size() && !is_space(body[name_end])) ++name_end;
  Event event{EventKind::StartTag, body.substr(0, name_end), body.substr(name_end), start};
  if (empty_element && options_.empty_element_events) {
    event.kind = EventKind::EmptyElement;
  } else if (empty_element) {
    // The end event repeats the name and position of the start tag, so a caller sees "<a/>" just
    // like "<a></a>" apart from positions. The next call of next() returns it.
    pending_ = Event{EventKind::EndTag, event.text, {}, start};
    pending_end_ = true;
  }
  return event;
}

}  // namespace kestrune::xml
