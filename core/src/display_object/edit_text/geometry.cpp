// Where the laid-out text is: its size, the rectangle of a character, the
// line and character under a point, a line's metrics and text. Layout space
// is the layout engine's (x from the text area's left edge, y from the top
// of the first line); layout_to_local_matrix maps it into the field's space.
#include <algorithm>
#include <cmath>

#include "char_edges.hpp"
#include "core/display_object/edit_text.hpp"
#include "render/numeric.hpp"
#include "core/runtime/numeric.hpp"
#include "gutter.hpp"

namespace kestrune {

using edit_text_detail::Edges;
using edit_text_detail::edges_of;
using edit_text_detail::for_each_char_edges;
using edit_text_detail::line_holding;

namespace {

// Answers questions about positions by reading the finished layout in data() and converting
// between the field's space and layout space. Points come in through local_to_layout, which undoes
// layout_to_local_matrix; rectangles go out through that matrix itself. line_index_at_point picks
// a line and char_index_at_point then searches the characters of that line. Nothing here changes
// the field, and a question without an answer gives nullopt, so callers must test the result.
constexpr float MIN_X_SCALE = 1.1920929e-7f;

std::int32_t round_saturating(double value) {
  // NaN passes through clamp unchanged, and casting it to an integer is undefined, so it is turned
  // into 0 first.
  if (std::isnan(value)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::nearbyint(value), -2147483648.0, 2147483647.0));
}

}  // namespace

// Device text is laid out at stage scale, so its width is multiplied by device_x_scale; outline
// text keeps the layout's width. The height is never scaled.
std::pair<std::int32_t, std::int32_t> EditText::measure_text() const {
  const auto& layout = data().layout;
  std::int32_t width = layout.text_width;
  if (!data().has(EditTextFlag::USE_OUTLINES))
    width = round_saturating(static_cast<double>(width) * static_cast<double>(device_x_scale()));
  return {width, layout.text_height};
}

// Takes the font metrics from the first box that is text or a bullet and the size from the bounds
// of the whole text. A layout without such a box gives nullopt.
std::optional<TextMetrics> EditText::measure_text_extent() const {
  const auto& layout = data().layout;
  for (const auto& line : layout.lines) {
    for (const auto& box : line.boxes) {
      const html::TextFormat* format = nullptr;
      const font::FontSet* font = nullptr;
      if (const auto* run = box.text()) {
        format = &run->format;
        font = &run->font;
      } else if (const auto* bullet = box.bullet()) {
        format = &bullet->format;
        font = &bullet->font;
      }
      if (!format || !font) continue;
      // The first usable box decides: if its format lacks a size or leading, later boxes are not
      // tried.
      if (!format->size || !format->leading) return std::nullopt;
      const font::FontMetrics metrics = font->main_font().get_font_metrics();
      // Factor from font units to twips, with the size cut to whole twips first. Size 12 in a font
      // of scale 1024 gives 240 / 1024, so an ascent of 900 becomes 210.9 and is stored as 210.
      const double t = std::trunc(*format->size * 20.0) / static_cast<double>(metrics.scale);
      const auto& bounds = layout.text_bounds;
      TextMetrics out;
      out.ascent = render::trunc_saturating_i32(metrics.ascent * t);
      out.descent = render::trunc_saturating_i32(metrics.descent * t);
      out.leading = render::trunc_saturating_i32(*format->leading * 20.0);
      out.width = numeric::saturating_i32(std::int64_t{bounds.x_max.value} - bounds.x_min.value);
      // The height counts one leading and one descent on top of the text bounds. The sum is made
      // in 64 bits and saturated at the end.
      out.height = numeric::saturating_i32(std::int64_t{bounds.y_max.value} - bounds.y_min.value + out.leading +
                                           out.descent);
      out.x = numeric::saturating_i32(std::int64_t{bounds.x_min.value} + GUTTER);
      return out;
    }
  }
  return std::nullopt;
}

// Undoes the horizontal scale and both offsets, while y is just shifted. This holds as long as
// layout_to_local_matrix has no rotation and no vertical scale.
std::optional<swf::Point> EditText::local_to_layout(swf::Point local) const {
  const render::Matrix matrix = layout_to_local_matrix();
  // A scale this near zero would make the division below blow up. Written as a negated
  // greater-than so that a NaN scale is refused too.
  if (!(std::fabs(matrix.a) > MIN_X_SCALE)) return std::nullopt;
  const double x = (static_cast<double>(local.x.value) - matrix.tx.value) / static_cast<double>(matrix.a);
  const double y = static_cast<double>(local.y.value) - matrix.ty.value;
  return swf::Point{swf::Twips(round_saturating(x)), swf::Twips(round_saturating(y))};
}

std::optional<swf::Rectangle> EditText::char_bounds(std::uint32_t index) const {
  const EditTextData& record = data();
  const html::LayoutLine* line = line_holding(record.layout, index);
  if (!line || std::uint64_t{line->index} + 1 < record.scroll) return std::nullopt;
  const auto edges = edges_of(record.spans().source_text(), *line, index);
  if (!edges) return std::nullopt;
  // The sides come from the character, top and bottom from its line, so characters of one line
  // share the same height.
  const swf::Rectangle in_layout{swf::Twips(edges->left), swf::Twips(edges->right), line->bounds.y_min,
                                 line->bounds.y_max};
  swf::Rectangle local = layout_to_local_matrix().transform_rectangle(in_layout);
  // Character rectangles stay put while the text scrolls sideways.
  const std::int32_t hscroll = render::trunc_saturating_i32(record.hscroll * 20.0);
  local.x_min = swf::Twips(numeric::saturating_i32(std::int64_t{local.x_min.value} + hscroll));
  local.x_max = swf::Twips(numeric::saturating_i32(std::int64_t{local.x_max.value} + hscroll));
  return local;
}

std::optional<std::uint32_t> EditText::line_index_at_point(swf::Point local) const {
  const swf::Rectangle& bounds = current_bounds();
  // Fields with valid bounds accept points in the text area alone, 40 twips in from each side with
  // the edges included. Invalid bounds skip this test.
  if (bounds.x_min.value != render::INVALID_TWIPS) {
    const std::int64_t x = local.x.value;
    const std::int64_t y = local.y.value;
    if (x < std::int64_t{bounds.x_min.value} + GUTTER || x > std::int64_t{bounds.x_max.value} - GUTTER ||
        y < std::int64_t{bounds.y_min.value} + GUTTER || y > std::int64_t{bounds.y_max.value} - GUTTER)
      return std::nullopt;
  }
  const auto point = local_to_layout(local);
  if (!point) return std::nullopt;
  const auto& lines = data().layout.lines;
  // A layout without lines also answers 0, so a caller must check the index against the line count
  // before using it.
  if (lines.empty() || point->y.value < 0) return 0;
  // Binary search, which needs the lines ordered from top to bottom. A line owns its leading: with
  // y_max 240 and leading 40, y 279 still belongs to it and y 280 goes to the next.
  const auto it = std::partition_point(lines.begin(), lines.end(), [&](const html::LayoutLine& line) {
    return std::int64_t{line.bounds.y_max.value} + line.leading <= point->y.value;
  });
  // A point below the text belongs to the last line.
  if (it == lines.end()) return lines.back().index;
  return it->index;
}

std::optional<std::uint32_t> EditText::char_index_at_point(swf::Point local) const {
  const auto line_index = line_index_at_point(local);
  if (!line_index) return std::nullopt;
  const auto& lines = data().layout.lines;
  if (*line_index >= lines.size()) return std::nullopt;
  const html::LayoutLine& line = lines[*line_index];
  // The search below leaves out a character's left edge, so a point exactly on the gutter would
  // match no character starting at 0; it is given the line's first character here.
  if (local.x.value == GUTTER) return line.start;
  const std::int64_t x = std::int64_t{local.x.value} - GUTTER;
  std::optional<std::uint32_t> found;
  for_each_char_edges(data().spans().source_text(), line, [&](std::uint32_t i, const Edges& edges) {
    // Left edge excluded, right edge included, so a point on the border of two characters belongs
    // to the left one.
    if (edges.left < x && x <= edges.right) found = i;
    return !found;
  });
  return found;
}

// Width, height and x are measured after mapping the line into the field's space, with leading
// added to the height. Ascent, descent and leading are handed out as the layout holds them.
std::optional<TextMetrics> EditText::line_metrics(std::uint32_t line_index) const {
  const auto& lines = data().layout.lines;
  if (line_index >= lines.size()) return std::nullopt;
  const html::LayoutLine& line = lines[line_index];
  const swf::Rectangle mapped = layout_to_local_matrix().transform_rectangle(line.bounds);
  TextMetrics out;
  out.ascent = line.ascent;
  out.descent = line.descent;
  out.leading = line.leading;
  out.width = numeric::saturating_i32(std::int64_t{mapped.x_max.value} - mapped.x_min.value);
  out.height = numeric::saturating_i32(std::int64_t{mapped.y_max.value} - mapped.y_min.value + line.leading);
  out.x = mapped.x_min.value;
  return out;
}

std::optional<wstr::WString> EditText::line_text(std::uint32_t line_index) const {
  const auto& lines = data().layout.lines;
  if (line_index >= lines.size()) return std::nullopt;
  const html::LayoutLine& line = lines[line_index];
  const wstr::WStr all = text();
  // The line's range is checked against the current text before slicing; a range that does not fit
  // gives nullopt.
  if (line.end < line.start || line.end > all.len()) return std::nullopt;
  return all.slice(line.start, line.end).to_owned();
}

}  // namespace kestrune
