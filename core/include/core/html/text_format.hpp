#pragma once
// Formatted text: TextFormat (a character and paragraph format whose fields are
// all optional), TextSpan (a run of characters with a concrete format) and
// FormatSpans (a text field's text cut into spans, with its default format).
//
// FormatSpans keeps this invariant after every change of text (normalize): the
// span lengths add up to the length of `text`; there is at least one span; no
// span but the lone span of an empty text has length 0; no two neighbouring
// spans have equal formats. Positions and lengths count 16-bit units of `text`.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/html/shared_value.hpp"
#include "swf/definitions/text.hpp"
#include "swf/types.hpp"
#include "wstr/wstr.hpp"

namespace kestrune::html {

class StyleSheet;

// Left, Right, Center, Justify: the values of the SWF DefineEditText align field.
using TextAlign = swf::TextAlign;

// None hides text; Block and None make an element the HTML reader does not
// otherwise handle end its line.
enum class TextDisplay : std::uint8_t { Block = 0, Inline = 1, None = 2 };

struct TextFormat {
  std::optional<SharedText> font;
  std::optional<double> size;
  std::optional<swf::Color> color;  // the alpha byte is carried, not used for text
  std::optional<TextAlign> align;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<double> left_margin;
  std::optional<double> right_margin;
  std::optional<double> indent;
  std::optional<double> block_indent;
  std::optional<bool> kerning;
  std::optional<double> leading;
  std::optional<double> letter_spacing;
  std::optional<TabStops> tab_stops;
  std::optional<bool> bullet;
  std::optional<SharedText> url;
  std::optional<SharedText> target;
  std::optional<TextDisplay> display = TextDisplay::Block;  // the empty format keeps Block

  // Field by field: this format's value where it is set, otherwise other's. A
  // font name counts as set only when it is not empty.
  TextFormat mix_with(const TextFormat& other) const;
  TextFormat clone() const { return *this; }

  // Every field equal; numbers compare as numbers, so a NaN equals nothing.
  friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

// The font part of a span: what selects and sizes glyphs.
struct TextSpanFont {
  SharedText font;
  double size = 12.0;
  double letter_spacing = 0.0;
  swf::Color color{0, 0, 0, 0};
  bool kerning = false;

  friend bool operator==(const TextSpanFont&, const TextSpanFont&) = default;
};

// Copies into `font` the format's font name (only when set and not empty),
// size, colour, kerning and letter spacing, each only when set.
void apply_set_fields(TextSpanFont& font, const TextFormat& format);

struct TextSpan {
  std::uint32_t span_length = 0;
  TextSpanFont font;
  TextAlign align = TextAlign::Left;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool bullet = false;
  double left_margin = 0.0;
  double right_margin = 0.0;
  double indent = 0.0;
  double block_indent = 0.0;
  double leading = 0.0;
  TabStops tab_stops;
  SharedText url;
  SharedText target;
  TextDisplay display = TextDisplay::Block;

  // Copies every set field of the format onto the span.
  void set_text_format(const TextFormat& format);
  // A fresh span of this length with the format applied; display is Block
  // whatever the format says.
  static TextSpan with_length_and_format(std::uint32_t length, const TextFormat& format);
  // The span's format with every field set.
  TextFormat get_text_format() const;
  // Every field but the length equal (a NaN equals nothing).
  bool format_eq(const TextSpan& other) const;
};

struct FormatSpans {
  wstr::WString text;
  // When not empty, laid out and written as HTML instead of `text` (a password
  // field's asterisks).
  wstr::WString display_text;
  std::vector<TextSpan> spans;
  TextFormat default_format;

  // The text and spans as given (no normalising), the empty default format.
  static FormatSpans from_str_and_spans(wstr::WStr text, std::span<const TextSpan> spans);
  // Empty text, one fresh span of length 0, this default format.
  static FormatSpans empty(TextFormat default_format);

  // Reads the HTML dialect of text fields; never fails (malformed input gives
  // what could be read and a warning). Defined with the reader.
  static FormatSpans from_html(wstr::WStr html, const TextFormat& default_format, const StyleSheet* style_sheet,
                               bool is_multiline, bool condense_white, std::uint8_t swf_version);
  // Writes the HTML dialect of text fields. Defined with the writer.
  wstr::WString to_html() const;

  // Splits the span holding `position` so that a span begins there; the index
  // of that span, or none when the position is at or past the end of the spans.
  // May leave neighbouring spans with equal formats.
  std::optional<std::size_t> ensure_span_break_at(std::uint32_t position);
  // Replaces the characters from `from` to `to` with `new_text`, which takes the
  // format of the span after the range (the default format at the end).
  void replace_text(std::uint32_t from, std::uint32_t to, wstr::WStr new_text);
  // Removes the given ranges of characters in one pass, as replace_text with an
  // empty text would for each of them. The ranges are [from, to) pairs, in
  // order and not overlapping.
  void remove_ranges(std::span<const std::pair<std::uint32_t, std::uint32_t>> ranges);
  // Re-establishes the invariant.
  void normalize();

  // The characters that are laid out and written: the display text when it is
  // not empty, otherwise the text.
  wstr::WStr source_text() const { return display_text.is_empty() ? text.as_wstr() : display_text.as_wstr(); }
};

namespace text_format {
// The key a style sheet holds a class selector under: "." and the class
// name with A-Z lowered, other units unchanged.
wstr::WString class_selector(wstr::WStr name);
}  // namespace text_format

}  // namespace kestrune::html
