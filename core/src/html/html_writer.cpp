// The HTML writer of text fields: one P (or LI) element per line, a TEXTFORMAT
// element around lines with paragraph lengths, and FONT, A, B, I, U elements
// opened only where the format changes from one span to the next.
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "core/html/text_format.hpp"

namespace kestrune::html {
namespace {

using wstr::WStr;
using wstr::WString;

// Tag kinds in nesting order: a tag opens only inside tags of lower or equal kind.
enum class Kind : std::uint8_t { TextFormat, P, Li, Font, A, B, I, U };

constexpr std::array<std::string_view, 8> kEndTags = {
    "</TEXTFORMAT>", "</P>", "</LI>", "</FONT>", "</A>", "</B>", "</I>", "</U>",
};
constexpr std::array<std::string_view, 4> kAlignNames = {"LEFT", "RIGHT", "CENTER", "JUSTIFY"};

bool is_line_break(std::uint16_t u) { return u == '\n' || u == '\r'; }

class HtmlWriter {
public:
  WString write(const FormatSpans& fs) {
    const WStr source = fs.source_text();
    if (source.is_empty()) return {};
    const std::uint64_t text_len = fs.text.len();
    std::uint64_t t = 0;
    for (const TextSpan& span : fs.spans) {
      const std::uint64_t u = std::min(t + span.span_length, text_len);
      if (u > source.len()) break;
      open_span(span);
      if (u > t) {
        std::uint32_t end = static_cast<std::uint32_t>(u);
        const bool ends_line = is_line_break(source[end - 1]);
        if (ends_line) --end;
        std::uint32_t piece_start = static_cast<std::uint32_t>(t);
        bool first = true;
        for (std::uint32_t i = piece_start; i <= end; ++i) {
          if (i < end && !is_line_break(source[i])) continue;
          const WStr piece = source.slice(piece_start, i);
          if (!first) {
            close_from(Kind::TextFormat);
            open_span(span);
          }
          if (!piece.is_empty()) write_text(piece);
          first = false;
          piece_start = i + 1;
        }
        if (ends_line) close_from(Kind::TextFormat);
      }
      t += span.span_length;
    }
    close_from(Kind::TextFormat);
    return std::move(out_);
  }

private:
  void raw(std::string_view ascii) { out_.push_str(WStr::from_latin1(ascii)); }

  // Text as UTF-8 would carry it (a lone surrogate becomes U+FFFD), with the
  // five XML characters escaped when `escape` is set.
  void write_chars(WStr s, bool escape) {
    for (const wstr::DecodedChar c : s.chars()) {
      if (c.unpaired) {
        out_.push_char(U'\uFFFD');
        continue;
      }
      if (escape) {
        switch (c.value) {
          case '&': raw("&amp;"); continue;
          case '<': raw("&lt;"); continue;
          case '>': raw("&gt;"); continue;
          case '\'': raw("&apos;"); continue;
          case '"': raw("&quot;"); continue;
          default: break;
        }
      }
      out_.push_char(c.value);
    }
  }
  void write_text(WStr s) { write_chars(s, true); }

  // A face, link or target value with its quotes. Written as it stands, except
  // that a value holding a double quote goes inside single quotes (and, holding
  // both kinds, inside double quotes with "&quot;"), so the reader can take the
  // attribute list back instead of rejecting the whole text.
  void write_quoted(std::string_view name, WStr value) {
    raw(" ");
    raw(name);
    const bool has_double = value.contains_char('"');
    const bool has_single = value.contains_char('\'');
    if (has_double && !has_single) {
      raw("='");
      write_chars(value, false);
      raw("'");
      return;
    }
    raw("=\"");
    if (has_double) {
      write_chars(value.replace_char('"', WStr::from_latin1("&quot;")), false);
    } else {
      write_chars(value, false);
    }
    raw("\"");
  }

  void write_number_attribute(std::string_view name, double value) {
    raw(" ");
    raw(name);
    raw("=\"");
    write_number(value);
    raw("\"");
  }

  // Plain decimal, never an exponent, the shortest digits that read back to the
  // same value; "NaN", "inf", "-inf". -0 is written "-0", which reads back as -0.
  void write_number(double v) {
    if (std::isnan(v)) return raw("NaN");
    if (std::isinf(v)) return raw(v < 0 ? "-inf" : "inf");
    std::array<char, 400> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::fixed);
    raw(std::string_view(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())));
  }

  void write_color(swf::Color c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    raw(" COLOR=\"#");
    for (const std::uint8_t byte : {c.r, c.g, c.b}) {
      out_.push_byte(static_cast<std::uint8_t>(kHex[byte >> 4]));
      out_.push_byte(static_cast<std::uint8_t>(kHex[byte & 15]));
    }
    raw("\"");
  }

  bool is_open(Kind k) const { return std::find(open_.begin(), open_.end(), k) != open_.end(); }

  // Opens a tag of kind k when it is not open and nests inside the innermost.
  bool can_open(Kind k) const { return !is_open(k) && (open_.empty() || open_.back() <= k); }

  void close_from(Kind k) {
    while (!open_.empty() && open_.back() >= k) {
      const Kind kind = open_.back();
      open_.pop_back();
      if (kind == Kind::Font) {
        for (std::size_t i = 0; i < fonts_.size(); ++i) raw(kEndTags[static_cast<std::size_t>(Kind::Font)]);
        fonts_.clear();
      } else {
        raw(kEndTags[static_cast<std::size_t>(kind)]);
      }
    }
  }

  void open_simple(Kind k, std::string_view tag) {
    if (!can_open(k)) return;
    raw(tag);
    open_.push_back(k);
  }

  void write_first_font(const TextSpanFont& f) {
    raw("<FONT");
    write_quoted("FACE", f.font);
    write_number_attribute("SIZE", f.size);
    write_color(f.color);
    write_number_attribute("LETTERSPACING", f.letter_spacing);
    raw(f.kerning ? " KERNING=\"1\">" : " KERNING=\"0\">");
  }

  void write_nested_font(const TextSpanFont& f, const TextSpanFont& outer) {
    raw("<FONT");
    if (!(f.font == outer.font)) write_quoted("FACE", f.font);
    if (!(f.size == outer.size)) write_number_attribute("SIZE", f.size);
    if (!(f.color == outer.color)) write_color(f.color);
    if (!(f.letter_spacing == outer.letter_spacing)) write_number_attribute("LETTERSPACING", f.letter_spacing);
    if (f.kerning != outer.kerning) raw(f.kerning ? " KERNING=\"1\"" : " KERNING=\"0\"");
    raw(">");
  }

  void open_textformat(const TextSpan& s) {
    if (!can_open(Kind::TextFormat)) return;
    raw("<TEXTFORMAT");
    struct Length {
      std::string_view name;
      double value;
    };
    for (const Length& l :
         {Length{"LEFTMARGIN", s.left_margin}, Length{"RIGHTMARGIN", s.right_margin}, Length{"INDENT", s.indent},
          Length{"LEADING", s.leading}, Length{"BLOCKINDENT", s.block_indent}}) {
      if (!(l.value == 0)) write_number_attribute(l.name, l.value);
    }
    if (!s.tab_stops.is_empty()) {
      raw(" TABSTOPS=\"");
      bool first = true;
      for (const double stop : s.tab_stops.view()) {
        if (!first) raw(",");
        write_number(stop);
        first = false;
      }
      raw("\"");
    }
    raw(">");
    open_.push_back(Kind::TextFormat);
  }

  void open_span(const TextSpan& s) {
    if (s.bold != last_.bold || s.italic != last_.italic || s.underline != last_.underline) close_from(Kind::B);
    if (!(s.url == last_.url)) close_from(Kind::A);
    // Going back to a font opened further out closes the fonts inside it.
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
      if (!(fonts_[i] == s.font)) continue;
      if (i + 1 < fonts_.size()) {
        close_from(Kind::A);
        for (std::size_t k = i + 1; k < fonts_.size(); ++k) raw(kEndTags[static_cast<std::size_t>(Kind::Font)]);
        fonts_.resize(i + 1);
      }
      break;
    }
    last_ = s;
    const bool has_lengths = !(s.left_margin == 0) || !(s.right_margin == 0) || !(s.indent == 0) || !(s.leading == 0) ||
                             !(s.block_indent == 0) || !s.tab_stops.is_empty();
    if (has_lengths) open_textformat(s);
    if (!is_open(Kind::P) && !is_open(Kind::Li)) {
      if (s.bullet) {
        open_simple(Kind::Li, "<LI>");
      } else if (can_open(Kind::P)) {
        raw("<P ALIGN=\"");
        raw(kAlignNames[static_cast<std::size_t>(s.align) & 3]);
        raw("\">");
        open_.push_back(Kind::P);
      }
    }
    if (fonts_.empty()) {
      close_from(Kind::A);
      write_first_font(s.font);
      fonts_.push_back(s.font);
      if (!is_open(Kind::Font)) open_.push_back(Kind::Font);
    } else if (!(fonts_.back() == s.font)) {
      close_from(Kind::A);
      write_nested_font(s.font, fonts_.back());
      fonts_.push_back(s.font);
    }
    if (!s.url.is_empty() && can_open(Kind::A)) {
      raw("<A");
      write_quoted("HREF", s.url);
      write_quoted("TARGET", s.target);
      raw(">");
      open_.push_back(Kind::A);
    }
    if (s.bold) open_simple(Kind::B, "<B>");
    if (s.italic) open_simple(Kind::I, "<I>");
    if (s.underline) open_simple(Kind::U, "<U>");
  }

  WString out_;
  std::vector<Kind> open_;
  std::vector<TextSpanFont> fonts_;  // outermost first
  TextSpan last_;
};

}  // namespace

WString FormatSpans::to_html() const { return HtmlWriter().write(*this); }

}  // namespace kestrune::html
