// Closing a line: an empty box gives an empty line its height; the line is
// measured, shifted by its paragraph offset and alignment, given its bullet
// and put on its baseline; the text extent and bounds grow by it.
#include "base/fatal.hpp"
#include "layout_state.hpp"
#include "twips.hpp"

namespace kestrune::html::layout_detail {

namespace {

constexpr std::int32_t BULLET_OFFSET = 360;  // twips from the paragraph's left edge
// Added to the margins before the conversion to twips, unlike BULLET_OFFSET, which is added after
// it.
constexpr std::int32_t BULLET_INDENT_PIXELS = 36;
constexpr char16_t BULLET = u'\u2022';

bool is_trailing_white(std::uint16_t unit) { return unit == 9 || unit == 10 || unit == 13 || unit == 32; }

std::int32_t run_width(const font::FontSet& font, wstr::WStr run, const font::EvalParameters& params) {
  std::int32_t width = 0;
  font.evaluate(run, render::Transform{}, params, font::RunWidth{&width});
  return width;
}

// Values below 1 become 0 and others pass unchanged, so offsets and shifts never turn negative.
std::int32_t at_least_one(std::int32_t value) { return value < 1 ? 0 : value; }

}  // namespace

font::EvalParameters eval_parameters(const TextSpan& span) {
  return font::EvalParameters{to_twips(span.font.size), to_twips(span.font.letter_spacing), span.font.kerning};
}

// Distance of the text from the left edge. Bullet text is moved in by the bullet indent on each
// line of the paragraph and has no lower limit; other text stops at 0, so margin 10 with indent
// -20 gives 0.
std::int32_t left_offset(const TextSpan& span, bool first_line_of_paragraph) {
  const double indent = first_line_of_paragraph ? span.indent : 0.0;
  if (span.bullet) return to_twips(span.left_margin + BULLET_INDENT_PIXELS + span.block_indent + indent);
  return at_least_one(to_twips(span.left_margin + span.block_indent + indent));
}

void LayoutState::finish_line(bool end_of_text, bool paragraph_end, std::uint32_t end, const TextSpan& span) {
  // Later steps read the first box and the joined extent, so a line needs at least one box. This
  // one has no width and no text, only the height of the font.
  if (boxes.empty()) {
    if (!font) base::fatal("text fragment requires a font");
    LayoutBox box = LayoutBox::new_text(text, end, end, *font, span);
    const ScaledMetrics m = scaled_metrics(*font, to_twips(span.font.size));
    box.bounds = rect(cursor_x, cursor_x, sub(cursor_y, m.ascent), add(cursor_y, m.descent));
    boxes.push_back(std::move(box));
  }

  // Newer movies align a line by its text without trailing white space.
  const bool remeasure = swf_version() > 7 && line_span.align != TextAlign::Left;
  std::optional<swf::Rectangle> line_extent;
  for (LayoutBox& box : boxes) {
    if (const LayoutText* run = box.text(); run && remeasure) {
      // Only the measured width shrinks; the box keeps its full text range, so the white space
      // still belongs to the line.
      std::uint32_t trimmed_end = run->end;
      while (trimmed_end > run->start && is_trailing_white(text[trimmed_end - 1])) --trimmed_end;
      const std::int32_t width = run_width(run->font, text.slice(run->start, trimmed_end), run->params);
      box.bounds.x_max = swf::Twips(add(box.bounds.x_min.value, width));
    }
    unite(line_extent, box.bounds);
  }
  // Taken before the boxes move; the free space and the text extent below are both worked out from
  // these edges.
  const std::int32_t lx_min = line_extent->x_min.value, lx_max = line_extent->x_max.value;
  const std::int32_t ly_min = line_extent->y_min.value, ly_max = line_extent->y_max.value;

  const std::int32_t h = left_offset(line_span, first_line_of_paragraph);
  std::int32_t g = 0;  // the alignment shift
  std::int32_t f = 0;  // the justification step per box
  if (!line_span.bullet) {
    // The free space, summed in 64 bits and then saturated. With width 2000, a line from 0 to
    // 1200, a right margin of 100 twips and h = 100 it is 600: Right shifts by 600, Center by 300.
    // An overfull line gets no shift.
    const std::int32_t remaining = sat(std::int64_t{width} + lx_min - lx_max - to_twips(line_span.right_margin) - h);
    switch (line_span.align) {
      case TextAlign::Left: break;
      case TextAlign::Right: g = at_least_one(remaining); break;
      case TextAlign::Center: g = at_least_one(remaining / 2); break;
      case TextAlign::Justify:
        if (!paragraph_end) {
          // At least 1, so a single box does not divide by zero. A free space of 600 with four
          // boxes gives a step of 200, and the boxes move by 0, 200, 400 and 600. The last line of
          // a paragraph is left unspread.
          const std::int32_t gaps = std::max<std::int32_t>(static_cast<std::int32_t>(boxes.size()) - 1, 1);
          f = at_least_one(remaining / gaps);
        }
        break;
    }
  }

  if (line_span.bullet && first_line_of_paragraph && !boxes.empty()) {
    font::FontSet bullet_font = resolve_font(ctx, movie, font_type, line_span);
    const font::EvalParameters params = eval_parameters(line_span);
    const char16_t bullet_unit = BULLET;
    const std::int32_t x_min = add(
        at_least_one(to_twips(line_span.block_indent + line_span.left_margin + line_span.indent)), BULLET_OFFSET);
    const std::int32_t bullet_width = run_width(bullet_font,
                                                wstr::WStr::from_wide(std::u16string_view(&bullet_unit, 1)), params);
    const ScaledMetrics m = scaled_metrics(bullet_font, to_twips(line_span.font.size));
    // Read before the bullet is added, while the last box is still one of the text; the bullet
    // takes the position where that text ends.
    const std::uint32_t position = boxes.back().end();
    LayoutBox box{
        rect(x_min, add(x_min, bullet_width), sub(cursor_y, m.ascent), add(cursor_y, m.descent)),
        LayoutBullet{position, line_span.get_text_format(), std::move(bullet_font), params, line_span.font.color}};
    boxes.push_back(std::move(box));
  }

  // Counts text boxes only. The bullet already has its final horizontal place, so it takes no
  // shift, but like the text it moves down by `max_ascent`, since the boxes were built around the
  // baseline.
  std::int64_t k = 0;
  for (LayoutBox& box : boxes) {
    if (box.text()) {
      const std::int32_t shift = sat(std::int64_t{h} + g + k * f);
      box.bounds.x_min = swf::Twips(add(box.bounds.x_min.value, shift));
      box.bounds.x_max = swf::Twips(add(box.bounds.x_max.value, shift));
      ++k;
    }
    box.bounds.y_min = swf::Twips(add(box.bounds.y_min.value, max_ascent));
    box.bounds.y_max = swf::Twips(add(box.bounds.y_max.value, max_ascent));
  }

  // A line that begins at the very end of the text, as after a final break, does not enlarge the
  // extent unless the field is editable. It is still stored and still counts in `text_bounds`.
  const bool empty_last_line = end_of_text && boxes.front().start() == end && !editable;
  if (!empty_last_line) {
    const std::int32_t leading = line_count == 0 ? max_leading : 0;
    unite(extent, rect(add(add(lx_min, h), g), add(add(lx_max, h), g), add(ly_min, max_ascent),
                       add(add(ly_max, max_ascent), leading)));
  }

  LayoutLine line;
  line.index = line_count;
  // The first box is never the bullet, which was appended last, so the line's bounds cover text
  // alone.
  line.bounds = boxes.front().bounds;
  for (const LayoutBox& box : boxes)
    if (box.text()) unite(line.bounds, box.bounds);
  line.start = boxes.front().start();
  line.end = end;
  line.ascent = max_ascent;
  line.descent = max_descent;
  line.leading = max_leading;
  line.boxes = std::move(boxes);
  // The next call tests `boxes` for emptiness, so it is cleared explicitly after the move.
  boxes.clear();
  // The previous line is made to reach up to this one, so no text position falls between two
  // lines.
  if (!lines.empty()) lines.back().end = line.start;
  unite(text_bounds, line.bounds);
  lines.push_back(std::move(line));
  ++line_count;
}

}  // namespace kestrune::html::layout_detail
