// The selection of a field: both ends kept within the text, a backward
// selection kept as it was made.
#include <algorithm>

#include "core/display_object/edit_text.hpp"

namespace kestrune {

void EditText::set_selection(gc::Mutation& mc, std::optional<TextSelection> selection) const {
  if (selection) {
    const std::uint32_t length = text().len();
    selection->from = std::min(selection->from, length);
    selection->to = std::min(selection->to, length);
  }
  // This refers to the stored selection, so the comparison has to come before the write below.
  // Only the two ends are compared: a new blink epoch alone is stored without invalidating the
  // bitmap.
  const std::optional<TextSelection>& old = data().selection;
  const bool changed = old.has_value() != selection.has_value() ||
                       (old && (old->from != selection->from || old->to != selection->to));
  data_mut(mc).selection = selection;
  if (changed) display_object::invalidate_cached_bitmap(mc, object_);
}

// A caret is a selection whose ends coincide; set_selection pulls a position past the text back to
// its end.
void EditText::set_caret(gc::Mutation& mc, std::uint32_t position, std::chrono::system_clock::time_point epoch) const {
  set_selection(mc, TextSelection{position, position, epoch});
}

void EditText::set_caret(html::LayoutContext& ctx, std::uint32_t position) const {
  set_caret(ctx.mc, position, blink_epoch(ctx.clock));
}

// Without a clock the epoch is the default time point, a fixed value rather than the current time.
std::chrono::system_clock::time_point EditText::blink_epoch(const base::Clock* clock) {
  return clock ? clock->wall_now() : std::chrono::system_clock::time_point{};
}

}  // namespace kestrune
