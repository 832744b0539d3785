// Clip-event filters, handling and propagation; common ancestors; the
// tab-order, focus and cursor rules of the interactive kinds.
#include "core/display_object/interactive.hpp"

#include "core/display_object/avm1_button.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/render.hpp"

namespace kestrune::interactive {

namespace {

// Looks at the object's own flag only, so a visible child of a hidden parent still counts as
// visible.
bool visible(DisplayObject object) { return object.get().base.has(display_flags::visible); }

bool text_field_read_only(DisplayObject field) { return EditText::expect(field).data().has(EditTextFlag::READ_ONLY); }
bool text_field_selectable(DisplayObject field) { return !EditText::expect(field).data().has(EditTextFlag::NO_SELECT); }

// The per-kind filter: whether the object looks at the event at all.
bool accepts(DisplayContext& ctx, InteractiveObject object, const ClipEvent& event) {
  const DisplayObject self = object.as_display_object();
  const ClipEventKind kind = event.kind;
  switch (object.kind()) {
    case InteractiveKind::Stage: return true;
    case InteractiveKind::Avm1Button: {
      // A hidden button is ignored only while Up. One hidden while over or pressed still gets
      // events, so it can leave that state.
      if (!visible(self) && self.get().button->state == ButtonState::Up) return false;
      const auto parent = self.get().base.parent;
      // A button nested directly in another button leaves key presses alone.
      return !(kind == ClipEventKind::KeyPress && parent && parent->kind == DisplayObjectKind::Avm1Button);
    }
    case InteractiveKind::Avm2Button:
      if (!visible(self)) return false;
      // Disabling the button stops its events except key presses; hiding it stops those as well.
      return self.get().button->enabled || kind == ClipEventKind::KeyPress;
    case InteractiveKind::MovieClip:
      // Events outside the button set reach a clip even when it is hidden or disabled; the checks
      // below concern button-like events only.
      if (!in_clip_event_set(kind, clip_event_set::button)) return true;
      // A release outside still gets through to a hidden clip, so a press begun before it was
      // hidden can end.
      if (!visible(self) && kind != ClipEventKind::ReleaseOutside) return false;
      return kind == ClipEventKind::KeyPress || MovieClip::expect(self).enabled(ctx);
    case InteractiveKind::EditText:
      return kind == ClipEventKind::MouseMove || kind == ClipEventKind::Press || kind == ClipEventKind::MouseWheel;
    case InteractiveKind::TextLine: return false;
    case InteractiveKind::LoaderDisplay: return visible(self);
  }
  return false;
}

// Runs the object's own reaction and tells whether it used the event up. Buttons and text fields
// work through optional hooks, and a missing hook counts as not handled.
bool own_handling(DisplayContext& ctx, InteractiveObject object, const ClipEvent& event) {
  const DisplayObject self = object.as_display_object();
  switch (object.kind()) {
    case InteractiveKind::Avm1Button:
    case InteractiveKind::Avm2Button:
      return ctx.hooks.handle_button_clip_event && ctx.hooks.handle_button_clip_event(ctx, object, event);
    case InteractiveKind::MovieClip: return MovieClip::expect(self).dispatch_clip_event(ctx, event);
    case InteractiveKind::EditText:
      return ctx.hooks.handle_text_field_event && ctx.hooks.handle_text_field_event(ctx, self, event);
    case InteractiveKind::Stage:
    case InteractiveKind::TextLine:
    case InteractiveKind::LoaderDisplay: return false;
  }
  return false;
}

// Declared ahead because this and `propagate_at` call each other down the tree.
bool handle_at(DisplayContext& ctx, InteractiveObject object, const ClipEvent& event, std::uint32_t nesting);

// Children of a container over a snapshot of its render list, so handlers
// may change the list meanwhile.
bool propagate_at(DisplayContext& ctx, InteractiveObject object, const ClipEvent& event, std::uint32_t nesting) {
  // Events outside the broadcast set are not passed to children; they concern the object they were
  // sent to.
  if (!in_clip_event_set(event.kind, clip_event_set::broadcast)) return false;
  if (nesting >= display_object::max_render_nesting) return false;
  const DisplayObject self = object.as_display_object();
  switch (object.kind()) {
    case InteractiveKind::Stage:
    case InteractiveKind::Avm1Button:
    case InteractiveKind::MovieClip:
    case InteractiveKind::LoaderDisplay: {
      const auto& children = self.get().children;
      if (!children) return false;
      const RenderListSnapshot snapshot = children->snapshot();
      // Key events go through the list from its start, others from its end. With three children, a
      // key event visits 0, 1, 2 and a mouse event 2, 1, 0, so the topmost child gets the first
      // chance at the mouse.
      const bool bottom_up = in_clip_event_set(event.kind, clip_event_set::key);
      const std::size_t count = snapshot.size();
      for (std::size_t n = 0; n < count; ++n) {
        const DisplayObject child = snapshot[bottom_up ? n : count - 1 - n];
        const auto interactive = InteractiveObject::from(child);
        // The first child to handle the event ends the walk, and later siblings do not see it.
        // Children of kinds that are not interactive are passed over.
        if (interactive && handle_at(ctx, *interactive, event, nesting + 1)) return true;
      }
      return false;
    }
    case InteractiveKind::Avm2Button: {
      // Only the state on show takes part. It must itself be interactive, so a state that is a
      // bare shape ends the event here.
      const auto& state = self.get().button->current_state();
      const auto interactive = state ? InteractiveObject::from(*state) : std::nullopt;
      return interactive && handle_at(ctx, *interactive, event, nesting + 1);
    }
    case InteractiveKind::EditText:
    case InteractiveKind::TextLine: return false;
  }
  return false;
}

// The order matters: an object that is mouse-disabled or filters the event out keeps it from its
// whole subtree, and children come before the object's own reaction. A child that handles the
// event therefore keeps its ancestors in the walk from reacting.
bool handle_at(DisplayContext& ctx, InteractiveObject object, const ClipEvent& event, std::uint32_t nesting) {
  if (!is_mouse_enabled(object.as_display_object())) return false;
  if (!accepts(ctx, object, event)) return false;
  if (propagate_at(ctx, object, event, nesting)) return true;
  return own_handling(ctx, object, event);
}

// Counts the object itself, so one without a parent has length 1.
std::size_t chain_length(DisplayObject object) {
  std::size_t length = 1;
  for (auto at = object.get().base.parent; at; at = at->get().base.parent) ++length;
  return length;
}

// `steps` must be smaller than the object's chain length, since each parent is dereferenced
// without a check.
DisplayObject lift(DisplayObject object, std::size_t steps) {
  for (; steps > 0; --steps) object = *object.get().base.parent;
  return object;
}

}  // namespace

bool handle_clip_event(DisplayContext& ctx, InteractiveObject object, const ClipEvent& event) {
  return handle_at(ctx, object, event, 0);
}

// Starts below the object: its own mouse flag, filter and handling are not consulted, unlike in
// `handle_clip_event`.
bool propagate_clip_event(DisplayContext& ctx, InteractiveObject object, const ClipEvent& event) {
  return propagate_at(ctx, object, event, 0);
}

// Both chains lifted to the same distance from their tops, then walked up
// together: the first shared entry is the deepest agreeing one.
std::optional<DisplayObject> lowest_common_ancestor(DisplayObject a, DisplayObject b) {
  const std::size_t length_a = chain_length(a);
  const std::size_t length_b = chain_length(b);
  // With chains of 5 and 3 entries, the first is lifted 2 steps. If one object is an ancestor of
  // the other, the lift lands on it and the loop below does not run.
  if (length_a > length_b) a = lift(a, length_a - length_b);
  if (length_b > length_a) b = lift(b, length_b - length_a);
  while (!(a == b)) {
    const auto parent_a = a.get().base.parent;
    const auto parent_b = b.get().base.parent;
    // With equal lengths both chains run out together, which means the objects sit in separate
    // trees.
    if (!parent_a || !parent_b) return std::nullopt;
    a = *parent_a;
    b = *parent_b;
  }
  return a;
}

// The kind is checked first, so an object that is not interactive always answers false.
bool is_mouse_enabled(DisplayObject object) {
  return is_interactive(object.kind) && object.get().interactive.has(InteractiveData::mouse_enabled);
}

// A clip counts as a root when it carries the movie-root flag or its shared data has loader info;
// either is enough.
bool is_root_clip(DisplayObject object) {
  const auto clip = MovieClip::from(object);
  return clip && (object.get().base.has(display_flags::movie_root) || clip->shared()->loader_info.has_value());
}

// The AVM1 answer. Without a script object nothing is tabbable, not even a button; otherwise a
// value read from the property wins over the kind's default.
bool tab_enabled(DisplayContext& ctx, InteractiveObject object) {
  const DisplayObject self = object.as_display_object();
  if (!display_object::has_avm1_script_object(self)) return false;
  if (ctx.hooks.read_avm1_boolean)
    if (const auto value = ctx.hooks.read_avm1_boolean(ctx, self, "tabEnabled")) return *value;
  return tab_enabled_default(ctx, object);
}

bool tab_enabled_default(DisplayContext& ctx, InteractiveObject object) {
  const DisplayObject self = object.as_display_object();
  switch (object.kind()) {
    case InteractiveKind::Stage:
    case InteractiveKind::TextLine:
    case InteractiveKind::LoaderDisplay: return false;
    case InteractiveKind::Avm1Button:
    case InteractiveKind::Avm2Button: return true;
    case InteractiveKind::MovieClip: return MovieClip::expect(self).tab_enabled_default(ctx);
    // A text field joins the tab order by default only if it can be edited.
    case InteractiveKind::EditText: return !text_field_read_only(self);
  }
  return false;
}

// Picks the source by movie type: the AVM1 property for AVM1 movies, the value stored on the node
// for AVM2 ones. In the AVM2 case the kind's default applies until a value has been stored.
bool tab_enabled_effective(DisplayContext& ctx, InteractiveObject object) {
  const DisplayObject self = object.as_display_object();
  if (!display_object::is_avm2_movie(self)) return tab_enabled(ctx, object);
  if (const auto stored = self.get().interactive.tab_enabled) return *stored;
  return tab_enabled_default(ctx, object);
}

// Writes to the place `tab_enabled_effective` reads from. For an AVM1 movie without the write
// hook, the value is dropped.
void store_tab_enabled(DisplayContext& ctx, InteractiveObject object, bool value) {
  const DisplayObject self = object.as_display_object();
  if (display_object::is_avm2_movie(self)) {
    self.write(ctx.mc).interactive.tab_enabled = value;
  } else if (ctx.hooks.write_avm1_boolean) {
    ctx.hooks.write_avm1_boolean(ctx, self, "tabEnabled", value);
  }
}

bool is_focusable_by_mouse(DisplayContext& ctx, InteractiveObject object) {
  const DisplayObject self = object.as_display_object();
  // A button answers by its character's movie, which is the one it keeps.
  const bool avm2 = display_object::is_avm2_movie(self);
  // Kept as an optional because the fallback for an unset value differs by kind: false for the
  // stage and its like, true for buttons.
  const auto stored = self.get().interactive.tab_enabled;
  switch (object.kind()) {
    case InteractiveKind::Stage:
    case InteractiveKind::TextLine:
    case InteractiveKind::LoaderDisplay: return avm2 && stored.value_or(false);
    case InteractiveKind::Avm1Button:
    case InteractiveKind::Avm2Button: return avm2 && stored.value_or(true);
    case InteractiveKind::MovieClip: return avm2 && tab_enabled_effective(ctx, object);
    // An AVM1 text field is refused only when it is both read-only and not selectable.
    case InteractiveKind::EditText: return avm2 || !text_field_read_only(self) || text_field_selectable(self);
  }
  return false;
}

// Clears the old holder's flag before setting the new one. In the reverse order, focusing the
// object that already has focus would leave its flag cleared. An empty target just removes the
// focus. No focus events are sent from here.
void set_focus(DisplayContext& ctx, std::optional<DisplayObject> target) {
  if (ctx.state.focus)
    if (const auto old = InteractiveObject::from(*ctx.state.focus)) old->set_has_focus(ctx.mc, false);
  ctx.state.focus.reset();
  if (!target) return;
  if (const auto now = InteractiveObject::from(*target)) now->set_has_focus(ctx.mc, true);
  // Recorded even when the target is not an interactive kind, in which case no flag was set.
  ctx.state.focus = target;
}

swf::Rectangle highlight_bounds(InteractiveObject object) {
  const DisplayObject self = object.as_display_object();
  const render::Matrix to_global = display_object::local_to_global_matrix(self);
  switch (object.kind()) {
    case InteractiveKind::Avm1Button:
      if (const auto button = Avm1Button::from(self)) return button->highlight_bounds();
      break;
    case InteractiveKind::Avm2Button: {
      // An AS3 button is outlined by its hit-test state rather than the state on show; without one
      // the result is the invalid rectangle.
      const auto& state = self.get().button->hit_test_state();
      if (!state) return render::invalid_rectangle();
      const swf::Rectangle bounds = display_object::bounds_with_transform(*state, render::Matrix{}, BoundsMode::Engine);
      // An invalid rectangle is handed back untransformed, so its marker survives for the caller
      // to recognise.
      return render::is_invalid(bounds) ? bounds : to_global.transform_rectangle(bounds);
    }
    default: break;
  }
  return display_object::bounds_with_transform(self, to_global, BoundsMode::Engine);
}

// Text fields are the one kind where the point matters; the others answer by kind or by their
// hand-cursor setting.
MouseCursor mouse_cursor(DisplayContext& ctx, InteractiveObject object, swf::Point stage_point) {
  const DisplayObject self = object.as_display_object();
  switch (object.kind()) {
    case InteractiveKind::Stage:
    case InteractiveKind::TextLine:
    case InteractiveKind::LoaderDisplay: return MouseCursor::Arrow;
    case InteractiveKind::Avm1Button:
      if (const auto button = Avm1Button::from(self))
        return button->use_hand_cursor(ctx) ? MouseCursor::Hand : MouseCursor::Arrow;
      // Without a button handle, the flag stored on the node decides, as for AS3 buttons.
      [[fallthrough]];
    case InteractiveKind::Avm2Button:
      return self.get().button->use_hand_cursor ? MouseCursor::Hand : MouseCursor::Arrow;
    case InteractiveKind::MovieClip:
      return MovieClip::expect(self).use_hand_cursor(ctx) ? MouseCursor::Hand : MouseCursor::Arrow;
    case InteractiveKind::EditText: return EditText::expect(self).mouse_cursor(stage_point);
  }
  return MouseCursor::Arrow;
}

}  // namespace kestrune::interactive
