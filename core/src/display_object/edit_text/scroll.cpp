// Vertical and horizontal scrolling of a field and the map from layout space
// (where the text was laid out) into the field's own space.
#include <cmath>

#include "core/display_object/edit_text.hpp"
#include "render/numeric.hpp"
#include "core/runtime/numeric.hpp"
#include "gutter.hpp"

namespace kestrune {

namespace {

// From here on a requested scroll is no line number at all.
constexpr double SCROLL_OUT_OF_RANGE = 767100486418433.0;

// Widened before subtracting, since the distance between two 32-bit edges may not fit in 32 bits.
std::int64_t height_of(const swf::Rectangle& r) { return std::int64_t{r.y_max.value} - r.y_min.value; }
std::int64_t width_of(const swf::Rectangle& r) { return std::int64_t{r.x_max.value} - r.x_min.value; }

}  // namespace

// Pending bounds win over the field's own, so scroll limits follow a size that is still pending.
// The result refers into the node and is not a copy.
const swf::Rectangle& EditText::current_bounds() const {
  const auto& node = object_.get();
  return node.pending_bounds ? *node.pending_bounds : node.own_bounds;
}

// The factor that brings the horizontal scale on stage to the vertical one: with a = 2 and d = 3
// it is 1.5, and 2 * 1.5 = 3. Fields using outlines are not corrected.
float EditText::device_x_scale() const {
  if (data().has(EditTextFlag::USE_OUTLINES)) return 1.0f;
  const render::Matrix matrix = display_object::local_to_global_matrix(object_);
  return matrix.d / matrix.a;
}

render::Matrix EditText::layout_to_local_matrix() const {
  const EditTextData& record = data();
  const swf::Rectangle& bounds = current_bounds();
  const std::int32_t hscroll = render::trunc_saturating_i32(record.hscroll * 20.0);
  std::int64_t ty = std::int64_t{bounds.y_min.value} + GUTTER;
  const auto& lines = record.layout.lines;
  // Scroll counts lines from 1, so scroll 3 lifts the text by the top of lines[2]. Scroll 1 needs
  // no shift, and a scroll past the last line applies none.
  if (record.scroll >= 2 && record.scroll - 1 < lines.size()) ty -= lines[record.scroll - 1].bounds.y_min.value;
  render::Matrix matrix;
  matrix.a = device_x_scale();
  matrix.tx = swf::Twips(numeric::saturating_i32(std::int64_t{bounds.x_min.value} + GUTTER - hscroll));
  matrix.ty = swf::Twips(numeric::saturating_i32(ty));
  return matrix;
}

std::uint32_t EditText::max_scroll() const {
  const auto& layout = data().layout;
  if (layout.lines.empty()) return 1;
  const std::int64_t visible = height_of(current_bounds()) - GUTTERS;
  const std::int64_t threshold = std::int64_t{layout.text_height} - visible;
  for (const auto& line : layout.lines)
    if (line.bounds.y_min.value >= threshold) return line.index + 1;
  // Reached when even the last line starts above the threshold, as when it is taller than the
  // view.
  return layout.lines.back().index + 1;
}

bool EditText::set_scroll(gc::Mutation& mc, double requested) const {
  std::uint64_t line = 1;
  if (!std::isnan(requested) && requested >= 0.0 && requested < SCROLL_OUT_OF_RANGE)
    line = static_cast<std::uint64_t>(requested);
  if (line == 0) line = 1;
  line = std::min<std::uint64_t>(line, max_scroll());
  const auto value = static_cast<std::uint32_t>(line);
  // An unchanged line returns before anything is written or invalidated, so true means that the
  // scroll really moved.
  if (value == data().scroll) return false;
  data_mut(mc).scroll = value;
  display_object::invalidate_cached_bitmap(mc, object_);
  return true;
}

std::uint32_t EditText::bottom_scroll() const {
  const EditTextData& record = data();
  const auto& lines = record.layout.lines;
  if (lines.empty()) return 1;
  const std::int64_t top = record.scroll >= 1 && record.scroll - 1 < lines.size()
                               ? lines[record.scroll - 1].bounds.y_min.value
                               : 0;
  const std::int64_t limit = top - GUTTERS + height_of(current_bounds());
  // The index of the first line cut off at the bottom, counted from 0, equals the number of the
  // line before it, counted from 1. The floor of 1 covers a first line that is itself cut off.
  for (const auto& line : lines)
    if (line.bounds.y_max.value > limit) return std::max<std::uint32_t>(line.index, 1);
  return lines.back().index + 1;
}

std::int32_t EditText::max_hscroll() const {
  const EditTextData& record = data();
  if (record.has(EditTextFlag::WORD_WRAP)) return 0;
  const std::int64_t view = std::max<std::int64_t>(width_of(current_bounds()) - GUTTERS, 0);
  // An editable field may scroll a quarter of its view past the text. With text 5000 wide and a
  // view of 4000 the limit is (5000 - 4000 + 1000) / 20 = 100 pixels, against 50 when read-only.
  const std::int64_t extra = record.has(EditTextFlag::READ_ONLY) ? 0 : view / 4;
  const std::int64_t x = std::int64_t{record.layout.text_width} - view + extra;
  return std::max<std::int32_t>(numeric::saturating_i32(x / 20), 0);
}

// Clamps to 0 through max_hscroll() and, unlike set_scroll, invalidates the cached bitmap even if
// the value stays the same.
void EditText::set_hscroll(gc::Mutation& mc, std::int32_t pixels) const {
  data_mut(mc).hscroll = std::min(max_hscroll(), std::max(0, pixels));
  display_object::invalidate_cached_bitmap(mc, object_);
}

}  // namespace kestrune
