/*
 * Parses style sheet text into rules and keeps a table of named text formats in a
 * garbage-collected cell. The parser goes over the text with one cursor, pos_: read_rule takes a
 * selector list and its block, and parse repeats it until the input ends or the first error comes.
 * Parsing does not touch the table; parse_css just returns the rules, and styles enter the table
 * through set_style.
 */
#include "core/html/style_sheet.hpp"

#include <array>
#include <vector>

namespace kestrune::html {
namespace {

// Indexed by the numeric value of CssParseErrorKind in message(), so the order here must follow
// the enum.
constexpr std::array<std::string_view, 4> kCssErrorMessages = {
    "end of input after a selector",
    "unexpected character after a selector",
    "white space after a property name not followed by ':'",
    "end of input inside a declaration",
};

constexpr bool is_css_space(std::uint16_t u) { return u == '\t' || u == '\n' || u == '\r' || u == ' '; }
constexpr bool is_css_line_break(std::uint16_t u) { return u == '\n' || u == '\r'; }

class CssParser {
public:
  explicit CssParser(wstr::WStr text) : s_(text), n_(text.len()) {}

  // The first error ends the parse, and the rules read before it are not returned. Skipping after
  // each rule keeps trailing white space from being taken for the start of another rule.
  base::Result<CssRules, CssParseError> parse() {
    CssRules rules;
    skip();
    while (pos_ < n_) {
      if (auto failed = read_rule(rules)) return std::unexpected(*failed);
      skip();
    }
    return rules;
  }

private:
  std::uint16_t at(std::uint32_t i) const { return s_.unit(i); }

  // Passes white space and comments ("/*" to "*/", or to the end); whether it
  // passed anything.
  bool skip() {
    const std::uint32_t start = pos_;
    while (pos_ < n_) {
      if (is_css_space(at(pos_))) {
        ++pos_;
      } else if (at(pos_) == '/' && pos_ + 1 < n_ && at(pos_ + 1) == '*') {
        pos_ += 2;
        while (pos_ < n_ && !(at(pos_) == '*' && pos_ + 1 < n_ && at(pos_ + 1) == '/')) ++pos_;
        pos_ = pos_ < n_ ? pos_ + 2 : n_;
      } else {
        break;
      }
    }
    return pos_ != start;
  }

  template <class Stop>
  void scan_until(Stop stop) {
    while (pos_ < n_ && !stop(at(pos_))) ++pos_;
  }

  // The first LF or CR at or after `from`, or n_. The answers of earlier
  // calls are reused, so the look-ahead of many ":" values stays linear.
  std::uint32_t next_break(std::uint32_t from) {
    // No break lies between break_from_ and break_at_, so one answer serves that whole range: with
    // a break at 20 first asked for from 5, a call from 12 returns 20 at once, and a call from 21
    // scans again.
    if (from >= break_from_ && from <= break_at_) return break_at_;
    std::uint32_t i = from;
    while (i < n_ && !is_css_line_break(at(i))) ++i;
    break_from_ = from;
    break_at_ = i;
    return i;
  }

  CssParseError error(CssParseErrorKind kind) const { return CssParseError{kind, pos_}; }

  std::optional<CssParseError> read_rule(CssRules& rules) {
    std::vector<wstr::WStr> selectors;
    for (;;) {
      skip();
      const std::uint32_t start = pos_;
      scan_until([](std::uint16_t u) { return is_css_space(u) || u == ',' || u == '{'; });
      // Empty places in the list are dropped: "a,,b {" gives the selectors a and b.
      if (pos_ > start) selectors.push_back(s_.slice(start, pos_));
      skip();
      if (pos_ >= n_) return error(CssParseErrorKind::EndOfInputAfterSelector);
      const std::uint16_t c = at(pos_);
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (c == '{') {
        ++pos_;
        break;
      }
      // A selector ends at white space, so "a b {" fails here with the cursor on b.
      return error(CssParseErrorKind::UnexpectedCharAfterSelector);
    }
    if (selectors.empty()) selectors.push_back(wstr::WStr());
    CssProperties properties;
    bool block_open = true;
    while (block_open) {
      skip();
      if (pos_ >= n_) break;  // an unterminated block is accepted
      if (at(pos_) == '}') {
        ++pos_;
        break;
      }
      const std::uint32_t name_start = pos_;
      scan_until([](std::uint16_t u) { return u == ':' || is_css_space(u); });
      std::uint32_t name_end = pos_;
      const bool skipped = skip();
      if (pos_ >= n_) return error(CssParseErrorKind::EndOfInputInsideDeclaration);
      if (skipped) {
        if (at(pos_) != ':') return error(CssParseErrorKind::WhitespaceAfterPropertyName);
        name_end = pos_;  // the skipped white space and comments belong to the name
      }
      const wstr::WStr name = s_.slice(name_start, name_end);
      ++pos_;  // the ":"
      skip();
      const std::uint32_t value_start = pos_;
      scan_until([](std::uint16_t u) { return u == ';' || u == ':' || u == '}'; });
      if (pos_ >= n_) return error(CssParseErrorKind::EndOfInputInsideDeclaration);
      if (at(pos_) == ':') {
        // A value with a ":" (as in a URL) runs to the end of its line.
        const std::uint32_t line_end = next_break(value_start);
        if (line_end < n_) {
          // The value takes in any ';' or '}' on the line: "a: b:c; d: e" before a line break is
          // one property with the value "b:c; d: e".
          properties.insert_or_assign(name, s_.slice(value_start, line_end));
          pos_ = line_end + 1;
          continue;
        }
        // With no line break left, the value is read again from its start, this time with ':'
        // allowed in it.
        pos_ = value_start;
        scan_until([](std::uint16_t u) { return u == ';' || u == '}'; });
        if (pos_ >= n_) return error(CssParseErrorKind::EndOfInputInsideDeclaration);
      }
      std::uint32_t value_end = pos_;
      if (at(pos_) == '}') {
        // A value closed by '}' stops at its first line break, so "red" followed by a break and
        // '}' is stored as "red". One closed by ';' keeps its breaks.
        value_end = std::min(value_end, next_break(value_start));
        block_open = false;
      }
      properties.insert_or_assign(name, s_.slice(value_start, value_end));
      ++pos_;
    }
    // The selectors of one list share one constant map. A later rule for the same selector
    // replaces the earlier map as a whole; the two are not merged.
    const auto shared = std::make_shared<const CssProperties>(std::move(properties));
    for (const wstr::WStr selector : selectors) rules.insert_or_assign(selector, shared);
    return std::nullopt;
  }

  wstr::WStr s_;
  std::uint32_t n_;
  std::uint32_t pos_ = 0;
  std::uint32_t break_from_ = 1;  // no answer cached yet (break_at_ < break_from_)
  std::uint32_t break_at_ = 0;
};

}  // namespace

std::string_view CssParseError::message() const { return kCssErrorMessages[static_cast<std::size_t>(kind)]; }

StyleSheet StyleSheet::create(gc::Mutation& mc) { return StyleSheet(gc::GcCell<StyleTable>::make(mc)); }

std::optional<TextFormat> StyleSheet::get_style(wstr::WStr name) const {
  const auto table = cell_.borrow();
  const auto it = table->styles.find(name);
  if (it == table->styles.end()) return std::nullopt;
  return it->second.clone();
}

void StyleSheet::set_style(gc::Mutation& mc, wstr::WString name, TextFormat format) const {
  cell_.borrow_mut(mc)->styles.insert_or_assign(std::move(name), std::move(format));
}

void StyleSheet::remove_style(gc::Mutation& mc, wstr::WStr name) const {
  auto table = cell_.borrow_mut(mc);
  const auto it = table->styles.find(name);
  if (it != table->styles.end()) table->styles.erase(it);
}

base::Result<CssRules, CssParseError> StyleSheet::parse_css(wstr::WStr css) { return CssParser(css).parse(); }

}  // namespace kestrune::html
