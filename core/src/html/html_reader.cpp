// The HTML reader of text fields: an XML pull parser over the text, a stack of
// formats that each open element changes, style-sheet merges, character
// references, the field's white-space rules, and spans appended as text goes by.
#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "character_references.hpp"
#include "core/html/style_sheet.hpp"
#include "core/html/text_format.hpp"
#include "core/xml/pull_parser.hpp"

namespace kestrune::html {
namespace {

constexpr std::string_view kLogTarget = "kestrune_core::html::text_format";

using wstr::WStr;
using wstr::WString;

enum class Tag : std::uint8_t { A, B, I, U, P, Li, Br, Sbr, Span, Font, TextFormat, Other };

struct TagName {
  std::string_view name;
  Tag tag;
};
constexpr std::array kTags = {
    TagName{"a", Tag::A},
    TagName{"b", Tag::B},
    TagName{"i", Tag::I},
    TagName{"u", Tag::U},
    TagName{"p", Tag::P},
    TagName{"li", Tag::Li},
    TagName{"br", Tag::Br},
    TagName{"sbr", Tag::Sbr},
    TagName{"span", Tag::Span},
    TagName{"font", Tag::Font},
    TagName{"textformat", Tag::TextFormat},
};

// Compares exactly, so the caller lower-cases the name first; a name not in the table is Other,
// which only a style sheet can give a meaning.
Tag tag_of(std::string_view lower_name) {
  for (const TagName& t : kTags)
    if (t.name == lower_name) return t.tag;
  return Tag::Other;
}

constexpr bool is_space(std::uint16_t u) { return u == ' ' || u == '\t' || u == '\n' || u == '\r'; }
constexpr bool is_digit(std::uint16_t u) { return u >= '0' && u <= '9'; }
constexpr bool is_hex_digit(std::uint16_t u) { return is_digit(u) || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'); }
// Needs a unit that passed is_hex_digit. Lower-case letters have higher codes than upper-case
// ones, so one comparison tells them apart: 'B' is 66 - 65 + 10 = 11.
constexpr std::uint32_t hex_value(std::uint16_t u) {
  return is_digit(u) ? u - '0' : (u >= 'a' ? u - 'a' + 10 : u - 'A' + 10);
}

// Changes only A to Z, so bytes above 0x7F, whether Latin-1 or parts of UTF-8, stay as they are.
std::string ascii_lower(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool eq_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::optional<double> parse_number(WStr s) {
  auto v = s.parse_f64();
  if (!v) return std::nullopt;
  return *v;
}

// The pieces of state the reader keeps while it walks the events.
class HtmlReader {
public:
  HtmlReader(const TextFormat& default_format, const StyleSheet* style_sheet, bool is_multiline, bool condense_white,
             std::uint8_t swf_version)
      : default_format_(default_format),
        style_sheet_(style_sheet),
        condense_white_(condense_white),
        swf_version_(swf_version) {
    // Up to SWF 7 paragraphs start left-aligned; below 7 every field reads as
    // multi-line.
    if (swf_version <= 7) default_format_.align = TextAlign::Left;
    multiline_ = is_multiline || swf_version < 7;
    // The bottom entry is the format of text outside every element. It is copied only after the
    // alignment above has been settled.
    formats_.push_back(default_format_);
  }

  // Works once per reader, since finish() moves the collected text and spans out.
  FormatSpans read(WStr html) {
    // A narrow string goes in byte for byte; a wide one as UTF-8, whose
    // byte-order mark (a leading U+FEFF) is skipped. Narrow text is never
    // stripped of a leading "\xEF\xBB\xBF": those are three real characters.
    std::string utf8;
    // For wide input this views `utf8`, which therefore has to live as long as the parser.
    std::string_view bytes;
    if (html.is_wide()) {
      utf8 = std::move(html.to_utf8_lossy()).into_string();
      bytes = utf8;
    } else {
      bytes = std::string_view(reinterpret_cast<const char*>(html.narrow().data()), html.len());
    }
    wide_ = html.is_wide();
    xml::PullParser parser(bytes, xml::ParserOptions{.skip_bom = wide_});
    for (;;) {
      auto event = parser.next();
      if (!event) {
        base::log::warn(kLogTarget, "Error while parsing HTML: {}", event.error().message());
        // A syntax error ends the walk but keeps the text read so far, whereas bad attributes
        // below throw all of it away and return an empty result.
        break;
      }
      if (event->kind == xml::EventKind::Eof) break;
      if (event->kind == xml::EventKind::StartTag) {
        if (auto ok = event->read_attributes(attributes_); !ok) {
          base::log::warn(kLogTarget, "Error while parsing HTML: {}", ok.error().message());
          return FormatSpans::empty(default_format_);
        }
        start_tag(event->text);
      } else if (event->kind == xml::EventKind::EndTag) {
        end_tag(event->text);
      } else if (event->kind == xml::EventKind::Text) {
        text(event->text);
      }
    }
    return finish();
  }

private:
  // Bytes read back from the parser as engine text.
  wstr::MaybeOwned decode(std::string_view bytes) const {
    const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // Mirrors the choice made in read(): wide input was fed in as UTF-8, narrow input as one byte
    // per character.
    if (wide_) return WString::from_utf8_bytes_parts(span);
    return WStr::from_bytes(span);
  }

  // Looks in the attributes of the latest start tag. ASCII case is ignored, and of two attributes
  // with the same name the first one wins.
  std::optional<wstr::MaybeOwned> attribute(std::string_view name) const {
    for (const xml::Attribute& a : attributes_)
      if (eq_ignore_ascii_case(a.name, name)) return decode(a.value);
    return std::nullopt;
  }

  const TextFormat& current() const { return formats_.back(); }

  void apply_style(TextFormat& f, WStr name) const {
    if (!style_sheet_) return;
    if (auto style = style_sheet_->get_style(name)) f = style->mix_with(f);
  }

  void apply_class_style(TextFormat& f) const {
    auto cls = attribute("class");
    if (!cls) return;
    apply_style(f, text_format::class_selector(cls->view()));
  }

  // Text and span grow together, so that the span lengths add up to the length of `text_`;
  // anything that adds text has to keep this.
  void append_span(WStr chars, const TextFormat& f) {
    text_.push_str(chars);
    push_span(TextSpan::with_length_and_format(chars.len(), f));
  }
  // Merges with the previous span when the formats are equal, as normalising
  // at the end would: runs of text in one format keep one span as they are read.
  void push_span(TextSpan span) {
    if (!spans_.empty() && spans_.back().format_eq(span)) {
      spans_.back().span_length += span.span_length;
      return;
    }
    spans_.push_back(std::move(span));
  }
  void append_break(const TextFormat& f) { append_span(WStr::from_latin1("\r"), f); }

  // Copies the current format, lets the element change the copy, then pushes it with the name.
  // `formats_` thus holds one entry more than `open_elements_`, which end_tag relies on.
  void start_tag(std::string_view raw_name) {
    std::string name = ascii_lower(raw_name);
    const Tag tag = tag_of(name);
    TextFormat f = current();
    switch (tag) {
      case Tag::A:
        if (auto href = attribute("href")) f.url = SharedText(href->view());
        if (auto target = attribute("target")) f.target = SharedText(target->view());
        // Styles come after the link attributes, the element's own style first and then the one of
        // its class.
        apply_style(f, WStr::from_latin1("a"));
        apply_class_style(f);
        break;
      case Tag::B: f.bold = true; break;
      case Tag::I: f.italic = true; break;
      case Tag::U: f.underline = true; break;
      case Tag::P:
        apply_style(f, WStr::from_latin1("p"));
        apply_class_style(f);
        // Read after both styles, so an explicit alignment overrides theirs; an unknown word
        // leaves the alignment alone.
        if (auto align = attribute("align")) {
          const WString lower = align->view().to_ascii_lowercase();
          if (lower == WStr::from_latin1("left")) f.align = TextAlign::Left;
          else if (lower == WStr::from_latin1("center")) f.align = TextAlign::Center;
          else if (lower == WStr::from_latin1("right")) f.align = TextAlign::Right;
          else if (lower == WStr::from_latin1("justify")) f.align = TextAlign::Justify;
        }
        paragraph_open_ = true;
        break;
      case Tag::Li:
        apply_style(f, WStr::from_latin1("li"));
        // Starts the item on a new line unless one has just begun, so "<li>a</li><li>b</li>" gives
        // "a\rb\r" and no empty line between. The break takes the surrounding format, as `f` is
        // not pushed yet.
        if (multiline_ && !text_.is_empty() && text_[text_.len() - 1] != '\r') append_break(current());
        f.bullet = true;
        break;
      case Tag::Br:
        // BR and SBR return before the push: they hold no content, and a later "</br>" finds no
        // matching element and is ignored. SBR breaks the line in single-line fields too.
        if (multiline_) append_break(f);
        return;
      case Tag::Sbr: append_break(f); return;
      case Tag::Span: apply_class_style(f); break;
      case Tag::Font: font_attributes(f); break;
      case Tag::TextFormat: textformat_attributes(f); break;
      case Tag::Other: {
        // Cleared so that a value found below comes from this element's own style and not from an
        // enclosing one. The tags handled above keep the inherited value.
        f.display.reset();
        apply_style(f, decode(name));
        if (f.display == TextDisplay::Block || f.display == TextDisplay::None) block_ = true;
        break;
      }
    }
    open_elements_.push_back(std::move(name));
    formats_.push_back(std::move(f));
  }

  void font_attributes(TextFormat& f) const {
    if (auto face = attribute("face")) f.font = SharedText(face->view());
    if (auto size = attribute("size")) font_size(f, *size);
    if (auto color = attribute("color")) font_color(f, *color);
    // A value that is no number clears the inherited spacing, unlike a bad size or colour, which
    // changes nothing.
    if (auto spacing = attribute("letterSpacing")) f.letter_spacing = parse_number(*spacing);
    if (auto kerning = attribute("kerning")) {
      const WStr k = *kerning;
      // Turning kerning on needs SWF 8, turning it off works in every version, and other values
      // are ignored.
      if (k == WStr::from_latin1("1") && swf_version_ >= 8) f.kerning = true;
      else if (k == WStr::from_latin1("0")) f.kerning = false;
    }
  }

  // Takes a leading run of digits, with a sign meaning relative to the current size. On size 12,
  // "+2" gives 14, "-20" gives -8 and is raised to 1, and "15px" gives 15. Without leading digits,
  // or for a relative value with no current size, nothing changes.
  void font_size(TextFormat& f, WStr value) const {
    int sign = 0;
    if (!value.is_empty() && (value[0] == '+' || value[0] == '-')) {
      sign = value[0] == '+' ? 1 : -1;
      value = value.slice_from(1);
    }
    std::uint32_t run = 0;
    while (run < value.len() && is_digit(value[run])) ++run;
    if (run == 0) return;
    const auto number = parse_number(value.slice_to(run));
    if (!number) return;
    double size = *number;
    if (sign != 0) {
      if (!f.size) return;
      size = *f.size + sign * size;
    }
    // The upper limit holds only below SWF 13: "200" gives 127 there and 200 from 13 on.
    size = swf_version_ < 13 ? std::clamp(size, 1.0, 127.0) : std::max(size, 1.0);
    f.size = size;
  }

  static void font_color(TextFormat& f, WStr value) {
    if (value.is_empty() || value[0] != '#') return;
    std::uint32_t i = 1;
    while (i < value.len() && is_space(value[i])) ++i;
    const std::uint32_t run_start = i;
    while (i < value.len() && is_hex_digit(value[i])) ++i;
    if (i == run_start) return;
    std::uint32_t n = 0;
    // Only the last six digits of the run count, which also keeps `n` within 24 bits: "#12345678"
    // reads as 345678. Shorter runs are plain numbers, so "#F00" is 000F00 and not red.
    for (std::uint32_t k = std::max(run_start, i >= 6 ? i - 6 : 0); k < i; ++k) n = n * 16 + hex_value(value[k]);
    f.color = swf::Color::from_rgb(n, 0);
  }

  void textformat_attributes(TextFormat& f) const {
    struct NumberAttribute {
      std::string_view name;
      std::optional<double> TextFormat::*field;
    };
    static constexpr std::array kNumbers = {
        NumberAttribute{"leftmargin", &TextFormat::left_margin},
        NumberAttribute{"rightmargin", &TextFormat::right_margin},
        NumberAttribute{"indent", &TextFormat::indent},
        NumberAttribute{"blockindent", &TextFormat::block_indent},
        NumberAttribute{"leading", &TextFormat::leading},
    };
    // As with letter spacing, a value that does not parse resets the field instead of keeping the
    // inherited one.
    for (const NumberAttribute& a : kNumbers)
      if (auto value = attribute(a.name)) f.*a.field = parse_number(*value);
    if (auto stops = attribute("tabstops")) {
      std::vector<double> list;
      for (WStr piece : stops->view().split(',')) {
        // Pieces that are not numbers are skipped, so "10,x,30" gives the stops 10 and 30. The
        // list replaces the inherited stops.
        if (auto v = parse_number(piece.trim())) list.push_back(*v);
      }
      f.tab_stops = TabStops(std::move(list));
    }
  }

  void end_tag(std::string_view raw_name) {
    const std::string name = ascii_lower(raw_name);
    // Only the innermost open element can be closed; other end tags have no effect. In
    // "<b><i>x</b></i>y" the "</b>" is ignored, "</i>" closes the italics, and "y" is still bold.
    if (open_elements_.empty() || open_elements_.back() != name) return;
    open_elements_.pop_back();
    // The closing element's format is still on the stack here and in the switch below, and is
    // popped only at the end, so breaks carry that format.
    if (block_) append_break(current());
    switch (tag_of(name)) {
      case Tag::P:
        if (multiline_ && paragraph_open_) {
          // The paragraph's break keeps paragraph settings such as alignment, but its font is that
          // of the FONT element closed last, or the default font if none has closed yet. Link and
          // bold, italic and underline settings are removed.
          TextSpan span = TextSpan::with_length_and_format(1, current());
          if (last_closed_font_) {
            span.font = *last_closed_font_;
          } else {
            span.font = TextSpanFont{};
            apply_set_fields(span.font, default_format_);
          }
          span.url = SharedText();
          span.target = SharedText();
          span.bold = span.italic = span.underline = false;
          text_.push_unit('\r');
          push_span(std::move(span));
        }
        // A flag, not a count: in "<p>a<p>b</p></p>" only the first "</p>" adds a break.
        paragraph_open_ = false;
        break;
      case Tag::Li:
        if (multiline_) append_break(current());
        break;
      case Tag::Font: {
        TextSpanFont font;
        apply_set_fields(font, current());
        // Has to be taken before the pop below, while the current format is still the one this
        // FONT element set.
        last_closed_font_ = std::move(font);
        break;
      }
      default: break;
    }
    if (formats_.size() > 1) formats_.pop_back();
    block_ = false;
  }

  void text(std::string_view raw) {
    const wstr::MaybeOwned decoded = decode(raw);
    // References are resolved after parsing, so "&lt;" becomes a character and can never open a
    // tag. `decoded` is kept in its own variable because the result may refer to it.
    const wstr::MaybeOwned chars = decode_character_references(decoded);
    if (current().display == TextDisplay::None) return;
    const WStr s = chars;
    // Tested on the decoded text, before any white space is condensed.
    if (swf_version_ < 8 && s.trim().is_empty()) return;
    WString out;
    out.reserve(s.len());
    if (condense_white_) {
      // Starts afresh with each piece of text, so "a <b> b</b>" still has two spaces here; from
      // SWF 8 on, finish() removes such leftovers.
      bool in_run = false;
      for (const std::uint16_t u : s) {
        if (is_space(u)) {
          if (!in_run) out.push_unit(' ');
          in_run = true;
        } else {
          out.push_unit(u);
          in_run = false;
        }
      }
    } else {
      for (const std::uint16_t u : s) out.push_unit(u == '\n' ? '\r' : u);
    }
    append_span(out, current());
  }

  FormatSpans finish() {
    FormatSpans out;
    out.text = std::move(text_);
    out.spans = std::move(spans_);
    out.default_format = std::move(default_format_);
    // The ranges are offsets into the uncut text, so they are all collected before anything is
    // removed. Normalising comes last, as a cut can bring spans of equal format together.
    if (condense_white_ && swf_version_ >= 8) out.remove_ranges(space_runs_around_breaks(out.text));
    out.normalize();
    return out;
  }

  // Runs of spaces that begin the text or follow a CR go whole; every other
  // run keeps its first space.
  static std::vector<std::pair<std::uint32_t, std::uint32_t>> space_runs_around_breaks(WStr s) {
    // Half-open ranges in ascending order, without overlap. For "  a  b\r c" they are 0-2, 4-5 and
    // 7-8, which leaves "a b\rc".
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    std::uint32_t i = 0;
    while (i < s.len()) {
      if (s[i] != ' ') {
        ++i;
        continue;
      }
      const std::uint32_t start = i;
      while (i < s.len() && s[i] == ' ') ++i;
      const bool after_break = start == 0 || s[start - 1] == '\r';
      const std::uint32_t from = after_break ? start : start + 1;
      if (from < i) ranges.emplace_back(from, i);
    }
    return ranges;
  }

  TextFormat default_format_;
  // Not owned and may be null; it has to outlive the reader.
  const StyleSheet* style_sheet_;
  bool multiline_ = false;
  bool condense_white_;
  std::uint8_t swf_version_;
  bool wide_ = false;

  WString text_;
  std::vector<TextSpan> spans_;
  // Deques: deep nesting grows them by blocks, never by moving what they hold.
  std::deque<TextFormat> formats_;
  std::deque<std::string> open_elements_;  // lower-cased names, as bytes
  bool paragraph_open_ = false;
  // One flag for the whole stack: set when an Other element opens with display block or none, used
  // and cleared by the next end tag that matches.
  bool block_ = false;
  // Survives the end of paragraphs; only the next closing FONT element replaces it.
  std::optional<TextSpanFont> last_closed_font_;
  std::vector<xml::Attribute> attributes_;
};

}  // namespace

FormatSpans FormatSpans::from_html(WStr html, const TextFormat& default_format, const StyleSheet* style_sheet,
                                   bool is_multiline, bool condense_white, std::uint8_t swf_version) {
  return HtmlReader(default_format, style_sheet, is_multiline, condense_white, swf_version).read(html);
}

}  // namespace kestrune::html
