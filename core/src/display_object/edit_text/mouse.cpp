// Positions and selections from the mouse.
#include <algorithm>
#include <chrono>

#include "core/display_object/edit_text_mouse.hpp"

namespace kestrune {

// Turns a stage point into a text index, and turns presses and drags into selections built from
// such indices. press_select must run before drag_select: it stores the pressed index and click
// count in last_click, which the drag reads as its anchor. Both send their indices through
// click_range, so a drag grows by characters, words or lines according to the press that began it.
std::optional<std::uint32_t> EditText::screen_position_to_index(swf::Point stage_point) const {
  const auto to_local = display_object::inverse(local_to_global_matrix());
  if (!to_local) return std::nullopt;
  const auto point = local_to_layout(to_local->apply(stage_point));
  if (!point) return std::nullopt;
  const auto& lines = data().layout.lines;
  if (lines.empty()) return std::nullopt;
  // Points above the text fall to the first line and points below it to the last, so a drag that
  // leaves the text still finds an index.
  const html::LayoutLine* line = &lines.front();
  if (point->y.value >= 0) {
    const auto it = std::partition_point(lines.begin(), lines.end(), [&](const html::LayoutLine& l) {
      return std::int64_t{l.bounds.y_max.value} + l.leading <= point->y.value;
    });
    line = it == lines.end() ? &lines.back() : &*it;
  }
  const html::LayoutBox* chosen = nullptr;
  for (const html::LayoutBox& box : line->boxes) {
    if (!box.text()) continue;
    // Picks the last text box starting at or before the point, or the first text box when the
    // point is left of them all. With boxes at 0, 400 and 900, x 500 picks the one at 400. This
    // needs boxes in order of x.
    if (!chosen || box.bounds.x_min <= point->x) chosen = &box;
    if (box.bounds.x_min > point->x) break;
  }
  if (!chosen) return std::nullopt;
  const html::LayoutText& run = *chosen->text();
  const wstr::WStr text = data().spans().source_text();
  const std::uint32_t end = std::min(run.end, text.len());
  const wstr::WStr piece = text.slice(std::min(run.start, end), end);
  std::uint32_t offset = 0;
  const std::int64_t target = std::int64_t{point->x.value} - chosen->bounds.x_min.value;
  // XToIndex writes into offset, which counts from the start of this run; the target is likewise
  // measured from the box's left edge.
  run.font.evaluate(piece, render::Transform{}, run.params,
                    font::XToIndex{static_cast<std::int32_t>(std::clamp<std::int64_t>(target, INT32_MIN, INT32_MAX)),
                                   &offset, piece});
  return run.start + offset;
}

}  // namespace kestrune

namespace kestrune::edit_text_mouse {

// No extra clicks give an empty range, one gives the word and two or more the line. The index is
// clamped to the text length first, since a stored one may be larger than the text is now.
std::pair<std::uint32_t, std::uint32_t> click_range(EditText field, std::uint32_t index, std::uint8_t clicks) {
  const wstr::WStr text = field.text();
  index = std::min(index, text.len());
  if (clicks == 0) return {index, index};
  if (clicks == 1) return {field.word_start(index, true), field.word_end(index, true)};
  // Walks back to just after the previous line feed: in "ab\ncd", index 4 gives start 3.
  std::uint32_t start = index;
  while (start > 0 && text[start - 1] != 0x0A) --start;
  return {start, field.next_newline(index)};
}

void press_select(gc::Mutation& mc, EditText field, std::optional<std::uint32_t> index, std::uint8_t clicks,
                  std::chrono::system_clock::time_point epoch) {
  // A press that hit no character puts the caret at the end of the text and leaves last_click as
  // it was.
  if (!index) {
    field.set_caret(mc, field.text().len(), epoch);
    return;
  }
  if (field.data().has(EditTextFlag::NO_SELECT)) return;
  // The index is kept, not the range, so drag_select works the range out again from the current
  // text.
  field.data_mut(mc).last_click = std::pair{*index, clicks};
  const auto [from, to] = click_range(field, *index, clicks);
  field.set_selection(mc, TextSelection{from, to, epoch});
}

void drag_select(gc::Mutation& mc, EditText field, std::uint32_t index, std::chrono::system_clock::time_point epoch) {
  const auto& last = field.data().last_click;
  if (!last || field.data().has(EditTextFlag::NO_SELECT)) return;
  const auto [anchor, clicks] = *last;
  const auto [s1, e1] = click_range(field, anchor, clicks);
  const auto [s2, e2] = click_range(field, index, clicks);
  TextSelection selection{std::min(s1, s2), std::max(e1, e2), epoch};
  // Dragging forwards from word 5..9 to word 12..15 selects from 5 to 15.
  if (s2 > s1 && e2 > e1) {
    selection.from = s1;
    selection.to = e2;
  } else if (s2 < s1 && e2 < e1) {
    // Dragging backwards from word 5..9 to word 1..3 gives from 9 and to 1: from stays at the
    // anchor's far end, so the pressed word remains selected and from may exceed to.
    selection.from = e1;
    selection.to = s2;
  }
  field.set_selection(mc, selection);
}

}  // namespace kestrune::edit_text_mouse
