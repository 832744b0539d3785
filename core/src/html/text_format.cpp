/*
 * Converts between formats whose fields may be unset and text spans, and edits a text together
 * with the spans that describe it. The field lists at the top drive the conversions and mix_with.
 * replace_text and remove_ranges change the spans and the text separately and end in normalize,
 * which makes the span lengths add up to the text length again, merges equal neighbours and leaves
 * an empty span only when the text is empty.
 */
#include "core/html/text_format.hpp"

#include <algorithm>
#include <tuple>

namespace kestrune::html {
namespace {

// The fields that a span carries under the same name as the format, outside its
// font part: one list serves set_text_format and get_text_format.
template <class F>
void for_each_paragraph_field(F&& f) {
  // A field added here takes part in both conversions and in mix_with. format_key is a list of its
  // own and needs the field too, or normalize would merge spans that differ in it.
  f(&TextFormat::align, &TextSpan::align);
  f(&TextFormat::bold, &TextSpan::bold);
  f(&TextFormat::italic, &TextSpan::italic);
  f(&TextFormat::underline, &TextSpan::underline);
  f(&TextFormat::left_margin, &TextSpan::left_margin);
  f(&TextFormat::right_margin, &TextSpan::right_margin);
  f(&TextFormat::indent, &TextSpan::indent);
  f(&TextFormat::block_indent, &TextSpan::block_indent);
  f(&TextFormat::leading, &TextSpan::leading);
  f(&TextFormat::tab_stops, &TextSpan::tab_stops);
  f(&TextFormat::bullet, &TextSpan::bullet);
  f(&TextFormat::url, &TextSpan::url);
  f(&TextFormat::target, &TextSpan::target);
  f(&TextFormat::display, &TextSpan::display);
}

// The font part's fields other than the name (whose empty value counts as unset).
template <class F>
void for_each_font_field(F&& f) {
  f(&TextFormat::size, &TextSpanFont::size);
  f(&TextFormat::color, &TextSpanFont::color);
  f(&TextFormat::kerning, &TextSpanFont::kerning);
  f(&TextFormat::letter_spacing, &TextSpanFont::letter_spacing);
}

// Every field of TextFormat.
template <class F>
void for_each_format_field(F&& f) {
  f(&TextFormat::font);
  for_each_font_field([&](auto member, auto) { f(member); });
  for_each_paragraph_field([&](auto member, auto) { f(member); });
}

// Ties references, so nothing is copied. span_length is left out, since spans of different lengths
// must still compare equal to be merged.
auto format_key(const TextSpan& s) {
  return std::tie(s.font, s.align, s.bold, s.italic, s.underline, s.bullet, s.left_margin, s.right_margin, s.indent,
                  s.block_indent, s.leading, s.tab_stops, s.url, s.target, s.display);
}

}  // namespace

// Fields set in this format win and `other` fills the gaps: size 12 without a color, mixed with
// size 10 and a color, gives size 12 with that color.
TextFormat TextFormat::mix_with(const TextFormat& other) const {
  TextFormat out;
  for_each_format_field(
      [&](auto member) { out.*member = (this->*member).has_value() ? this->*member : other.*member; });
  // Replaces the loop's choice for the font, because a font that is set but empty must give way to
  // the other one.
  out.font = (font && !font->is_empty()) ? font : other.font;
  return out;
}

void apply_set_fields(TextSpanFont& font, const TextFormat& format) {
  if (format.font && !format.font->is_empty()) font.font = *format.font;
  for_each_font_field([&](auto format_member, auto font_member) {
    if (const auto& value = format.*format_member) font.*font_member = *value;
  });
}

// Unset fields leave the span's present values alone, so a partial format can be laid over a span.
void TextSpan::set_text_format(const TextFormat& format) {
  for_each_paragraph_field([&](auto format_member, auto span_member) {
    if (const auto& value = format.*format_member) this->*span_member = *value;
  });
  apply_set_fields(font, format);
}

TextSpan TextSpan::with_length_and_format(std::uint32_t length, const TextFormat& format) {
  TextSpan span;
  span.span_length = length;
  span.set_text_format(format);
  // Comes after set_text_format, so it overrides a display value carried by the format.
  span.display = TextDisplay::Block;
  return span;
}

TextFormat TextSpan::get_text_format() const {
  TextFormat out;
  out.font = font.font;
  for_each_font_field([&](auto format_member, auto font_member) { out.*format_member = font.*font_member; });
  for_each_paragraph_field([&](auto format_member, auto span_member) { out.*format_member = this->*span_member; });
  return out;
}

bool TextSpan::format_eq(const TextSpan& other) const { return format_key(*this) == format_key(other); }

FormatSpans FormatSpans::from_str_and_spans(wstr::WStr text, std::span<const TextSpan> spans) {
  FormatSpans out;
  out.text = text.to_owned();
  out.spans.assign(spans.begin(), spans.end());
  return out;
}

FormatSpans FormatSpans::empty(TextFormat default_format) {
  FormatSpans out;
  // This span is default constructed and does not take default_format, which is kept for later
  // edits.
  out.spans.emplace_back();
  out.default_format = std::move(default_format);
  return out;
}

// Returns the index of the span that starts at `position`, splitting one if needed. With lengths 5
// and 3 and position 6, the second span becomes 1 and 2 and the result is 2. A position at or past
// the end of the spans splits nothing and gives nullopt.
std::optional<std::size_t> FormatSpans::ensure_span_break_at(std::uint32_t position) {
  std::uint64_t start = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const std::uint64_t end = start + spans[i].span_length;
    if (start <= position && position < end) {
      if (position == start) return i;
      TextSpan tail = spans[i];
      tail.span_length = static_cast<std::uint32_t>(end - position);
      spans[i].span_length = static_cast<std::uint32_t>(position - start);
      spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
      return i + 1;
    }
    start = end;
  }
  return std::nullopt;
}

// Example: spans of 2 and 4, with [1, 3) replaced by three units. The breaks give 1, 1, 1, 3, so i
// is 1 and d is 3; the two spans between are erased and one of 3 goes in, giving 1, 3, 3 for a
// text of 7. A reversed range changes nothing.
void FormatSpans::replace_text(std::uint32_t from, std::uint32_t to, wstr::WStr new_text) {
  if (to < from) return;
  const std::uint32_t old_len = text.len();
  if (from < old_len) {
    ensure_span_break_at(from);
    ensure_span_break_at(to);
    // i: the span that now begins at `from`; d: the first span at or after `to`.
    std::size_t i = spans.size();
    std::size_t d = spans.size();
    std::uint64_t start = 0;
    for (std::size_t k = 0; k < spans.size(); ++k) {
      if (i == spans.size() && start <= from && from < start + spans[k].span_length) i = k;
      if (start >= to) {
        d = k;
        break;
      }
      start += spans[k].span_length;
    }
    if (spans.empty()) i = 0;
    // When from equals to, an empty span at that position can stop the loop before i is found.
    // Lowering i to d then makes the erase below cover nothing.
    if (i > d) i = d;
    // The new text takes the format of the span after the range, not that of the text it replaces.
    const TextFormat format = d < spans.size() ? spans[d].get_text_format() : default_format;
    spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(i), spans.begin() + static_cast<std::ptrdiff_t>(d));
    spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(i),
                 TextSpan::with_length_and_format(new_text.len(), format));
  } else {
    // Appended text gets default_format, whatever the last span looks like.
    spans.push_back(TextSpan::with_length_and_format(new_text.len(), default_format));
  }
  if (from >= old_len) {
    // Appending grows the text in place, so a log written line by line
    // costs the length of its lines, not their square.
    text.push_str(new_text);
  } else {
    wstr::WString out;
    out.push_str(text.as_wstr().slice_to(from));
    out.push_str(new_text);
    if (to <= old_len) out.push_str(text.as_wstr().slice_from(to));
    text = std::move(out);
  }
  normalize();
}

// The ranges must be sorted and must not overlap, since both passes walk them once from front to
// back. Example: spans of 4 and 6 with [2, 5) and [7, 8) removed lose 2 each and end as 2 and 4.
void FormatSpans::remove_ranges(std::span<const std::pair<std::uint32_t, std::uint32_t>> ranges) {
  if (ranges.empty()) return;
  const wstr::WStr old = text;
  wstr::WString out;
  std::uint32_t kept_from = 0;
  for (auto [from, to] : ranges) {
    to = std::min(to, old.len());
    if (from >= to) continue;
    out.push_str(old.slice(kept_from, from));
    kept_from = to;
  }
  out.push_str(old.slice_from(std::min(kept_from, old.len())));
  // Each span loses the characters of the ranges that overlap it.
  std::uint64_t start = 0;
  std::size_t r = 0;
  for (TextSpan& span : spans) {
    const std::uint64_t end = start + span.span_length;
    std::uint64_t removed = 0;
    while (r < ranges.size() && ranges[r].first < end) {
      const std::uint64_t lo = std::max<std::uint64_t>(ranges[r].first, start);
      const std::uint64_t hi = std::min<std::uint64_t>(std::min(ranges[r].second, old.len()), end);
      if (hi > lo) removed += hi - lo;
      if (ranges[r].second > end) break;  // the range goes on into the next span
      ++r;
    }
    span.span_length -= static_cast<std::uint32_t>(removed);
    start = end;
  }
  // Assigned only now because `old`, which the span loop still reads, is a view of this text.
  text = std::move(out);
  normalize();
}

void FormatSpans::normalize() {
  const std::uint32_t len = text.len();
  std::uint64_t sum = 0;
  for (const TextSpan& span : spans) sum += span.span_length;
  if (sum < len) {
    spans.push_back(TextSpan::with_length_and_format(static_cast<std::uint32_t>(len - sum), default_format));
  } else if (sum > len) {
    // The surplus is cut from the back: lengths 4, 3, 2 for a text of 6 lose the last span and one
    // unit of the middle one, leaving 4 and 2.
    std::uint64_t excess = sum - len;
    while (excess > 0 && !spans.empty()) {
      TextSpan& last = spans.back();
      if (last.span_length > excess) {
        last.span_length -= static_cast<std::uint32_t>(excess);
        excess = 0;
      } else {
        excess -= last.span_length;
        spans.pop_back();
      }
    }
  }
  // The merge pass must start on a span with a length, as it drops only empty spans that come
  // after its starting one.
  std::size_t first = 0;
  while (first < spans.size() && spans[first].span_length == 0) ++first;
  if (first < spans.size()) {
    // Merge equal neighbours and drop empty spans in one compaction pass.
    std::size_t w = first;
    for (std::size_t r = first + 1; r < spans.size(); ++r) {
      if (spans[w].format_eq(spans[r])) {
        spans[w].span_length += spans[r].span_length;
      } else if (spans[r].span_length != 0) {
        ++w;
        if (w != r) spans[w] = std::move(spans[r]);
      }
    }
    spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(w) + 1, spans.end());
    spans.erase(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(first));
  } else {
    spans.clear();
  }
  // Even an empty text keeps one span.
  if (spans.empty()) spans.push_back(TextSpan::with_length_and_format(len, default_format));
}

wstr::WString text_format::class_selector(wstr::WStr name) {
  wstr::WString key = wstr::WStr::from_latin1(".").to_owned();
  key.push_str(name.to_ascii_lowercase());
  return key;
}

}  // namespace kestrune::html
