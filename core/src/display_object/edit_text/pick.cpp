// A text field under the mouse pointer: whether a link lies there, whether
// each machine's pick takes the field, and the cursor it shows.
#include "core/display_object/edit_text.hpp"
#include "core/display_object/edit_text_mouse.hpp"
#include "core/display_object/render.hpp"

namespace kestrune {

namespace {

// Decides what the pointer meets by testing a stage point twice: first against the field's bounds
// on the stage, then, for links, against the layout boxes. Each mouse pick serves one kind of
// movie and turns the other away before anything else. is_link_at is shared by both picks and the
// cursor, so a link stays clickable in a field whose text can't be selected. Nothing here changes
// the field.
bool contains(const swf::Rectangle& r, swf::Point p) {
  // Invalid bounds hold no point; without this test the marker value would be compared as a
  // coordinate.
  if (r.x_min.value == render::INVALID_TWIPS) return false;
  return r.x_min <= p.x && p.x <= r.x_max && r.y_min <= p.y && p.y <= r.y_max;
}

bool has_url(const html::TextFormat& format) { return format.url && !format.url->is_empty(); }

// Visible, its matrix invertible, and the point inside its stage bounds.
bool under_point(EditText field, swf::Point stage_point) {
  const DisplayObject object = field.as_display_object();
  if (!object.get().base.has(display_flags::visible)) return false;
  const render::Matrix matrix = field.local_to_global_matrix();
  if (!display_object::inverse(matrix)) return false;
  // The bounds are mapped to an upright rectangle on the stage, so a rotated field is also hit in
  // the corners around it.
  return contains(matrix.transform_rectangle(field.current_bounds()), stage_point);
}

}  // namespace

// The point is brought into layout space once and compared with each box there. A matrix that
// can't be inverted means no link.
bool EditText::is_link_at(swf::Point stage_point) const {
  const auto to_local = display_object::inverse(local_to_global_matrix());
  if (!to_local) return false;
  const auto point = local_to_layout(to_local->apply(stage_point));
  if (!point) return false;
  for (const html::LayoutLine& line : data().layout.lines) {
    for (const html::LayoutBox& box : line.boxes) {
      const html::TextFormat* format = nullptr;
      if (const auto* run = box.text()) format = &run->format;
      else if (const auto* bullet = box.bullet()) format = &bullet->format;
      // Bullets count as well as text, and an empty url counts as none. Box edges are inside.
      if (format && has_url(*format) && contains(box.bounds, *point)) return true;
    }
  }
  return false;
}

std::optional<InteractiveObject> EditText::mouse_pick_avm1(swf::Point stage_point) const {
  if (display_object::is_avm2_movie(object_)) return std::nullopt;
  if (!object_.get().interactive.has(InteractiveData::mouse_enabled)) return std::nullopt;
  if (!under_point(*this, stage_point)) return std::nullopt;
  // Unselectable text lets the pointer through except on a link.
  if (data().has(EditTextFlag::NO_SELECT) && !is_link_at(stage_point)) return std::nullopt;
  return InteractiveObject::from(object_);
}

Avm2MousePick EditText::mouse_pick_avm2(swf::Point stage_point) const {
  if (!display_object::is_avm2_movie(object_) || !under_point(*this, stage_point)) return Avm2MousePick::Miss;
  const EditTextData& record = data();
  // NO_SELECT alone still gives a hit. The parent gets the pointer when the field also has
  // WAS_STATIC and no link lies there.
  if (record.has(EditTextFlag::NO_SELECT) && record.has(EditTextFlag::WAS_STATIC) && !is_link_at(stage_point))
    return Avm2MousePick::PropagateToParent;
  return Avm2MousePick::Hit;
}

MouseCursor EditText::mouse_cursor(swf::Point stage_point) const {
  // Links are asked first, so the hand wins over both other cursors. Whether the point is inside
  // the field is not tested here.
  if (is_link_at(stage_point)) return MouseCursor::Hand;
  return data().has(EditTextFlag::NO_SELECT) ? MouseCursor::Arrow : MouseCursor::IBeam;
}

}  // namespace kestrune
