// The mouse state update.
#include "core/player/mouse_update.hpp"

#include <absl/container/inlined_vector.h>

#include "core/display_object/interactive.hpp"
#include "core/display_object/mouse_pick.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/focus_tracker.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/wiring/focus_events.hpp"
#include "core/player/wiring/mouse_events.hpp"

namespace kestrune::player {

namespace {

// Events are delivered only after all of them are collected; the usual
// updates (a roll-out with a roll-over, or one press) fit inline.
struct QueuedEvent {
  InteractiveObject target;
  ClipEvent event;
};
using EventQueue = absl::InlinedVector<QueuedEvent, 2>;

constexpr std::uint32_t left_key = 1;

// Applies to AVM1 content alone: an AVM2 object or an empty slot does not count as removed.
bool removed(const std::optional<InteractiveObject>& object) {
  return object && !display_object::is_avm2_movie(object->as_display_object()) &&
         object->as_display_object().get().base.has(display_flags::avm1_removed);
}

// The same timeline placement: depth, character and movie.
bool same_placement(InteractiveObject a, InteractiveObject b) {
  const auto& x = a.as_display_object().get();
  const auto& y = b.as_display_object().get();
  return x.base.depth == y.base.depth && x.character_id == y.character_id && x.movie == y.movie;
}
bool same_placement(DisplayObject a, InteractiveObject b);

// Two empty slots count as the same. A button let go over nothing, with nothing pressed, therefore
// gives the stage a release and not a release outside.
bool same_or_same_placement(const std::optional<InteractiveObject>& a, const std::optional<InteractiveObject>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b || same_placement(*a, *b);
}

bool same_placement(DisplayObject a, InteractiveObject b) {
  const auto& x = a.get();
  const auto& y = b.as_display_object().get();
  return x.base.depth == y.base.depth && x.character_id == y.character_id && x.movie == y.movie;
}

// Depth first below the root clip, children in render order; the first
// object of the same placement counts only when it is interactive. An
// explicit stack keeps deep trees off the call stack.
std::optional<InteractiveObject> find_placement(DisplayObject stage, InteractiveObject like) {
  // The stage must have a child list. The root clip itself is not compared, just what lies below
  // it.
  const auto root = stage.get().children->child_at_depth(0);
  if (!root) return std::nullopt;
  std::vector<DisplayObject> pending;
  const auto push_children = [&](DisplayObject parent) {
    const auto& children = parent.get().children;
    if (!children) return;
    const RenderListSnapshot snapshot = children->snapshot();
    // Pushed backwards so that the stack gives them back in render order: for a, b, c the pushes
    // are c, b, a, then a is popped first and its children come before b.
    for (std::size_t i = snapshot.size(); i-- > 0;) pending.push_back(snapshot[i]);
  };
  push_children(*root);
  while (!pending.empty()) {
    const DisplayObject at = pending.back();
    pending.pop_back();
    // The object searched for may still be in the tree and would match its own placement, so it is
    // passed over.
    if (!(at == like.as_display_object()) && same_placement(at, like)) return InteractiveObject::from(at);
    push_children(at);
  }
  return std::nullopt;
}

// Tells whether an event may change how its target looks. Buttons change with their state; a clip
// counts when it has AVM1 mouse handlers.
bool redraws(InteractiveObject target, const ClipEvent& event, DisplayContext& display) {
  if (!in_clip_event_set(event.kind, clip_event_set::button)) return false;
  switch (target.kind()) {
    case InteractiveKind::Avm1Button:
    case InteractiveKind::Avm2Button: return true;
    case InteractiveKind::MovieClip:
      return MovieClip::expect(target.as_display_object()).has_avm1_mouse_handlers(display);
    default: return false;
  }
}

// A left press moves the keyboard focus to what was pressed when it can
// take focus by mouse; a press elsewhere lets a focused object keep it only
// when a "mouseFocusChange" listener prevents the default.
void focus_on_press(UpdateContext& context, DisplayContext& display, InteractiveObject target) {
  const DisplayObject self = target.as_display_object();
  const FocusTracker tracker(context);
  if (target.kind() != InteractiveKind::Stage &&
      (display_object::is_avm2_movie(self) || interactive::is_focusable_by_mouse(display, target))) {
    tracker.set_focus_on_mouse(target);
    return;
  }
  const auto focus = display.state.focus;
  const auto focused = focus ? InteractiveObject::from(*focus) : std::nullopt;
  // A focused object that cannot take focus by mouse keeps it when the press lands elsewhere, and
  // no event is sent.
  if (!focused || !interactive::is_focusable_by_mouse(display, *focused)) return;
  if (dispatch_focus_event(context, "mouseFocusChange", *focus, std::nullopt, 0, true)) return;
  tracker.set_focus(std::nullopt, false);
}

}  // namespace

// One script context lent to the whole pick: the clips' mouse-method checks
// then share it instead of each setting one up. The pick only reads.
std::optional<InteractiveObject> mouse_pick(UpdateContext& context, bool require_button_mode) {
  avm1::PlayerContext scripts(context);
  const swf::Point point{swf::Twips(context.mouse_position.x), swf::Twips(context.mouse_position.y)};
  return mouse_pick::stage_pick(scripts.host().display(), point, require_button_mode);
}

// Returns whether a redraw is needed. handled is set to true but not cleared here, so the caller
// must start it at false. The hovered and pressed slots are brought up to date before the queued
// events go out, so scripts run against the new state.
bool update_mouse_state(UpdateContext& context, MouseChange change, bool& handled) {
  DisplayContext display = display_object::display_context(context);
  MouseData& mouse = context.display.mouse;
  const InteractiveObject stage = *InteractiveObject::from(display.stage);
  const swf::Point point{swf::Twips(context.mouse_position.x), swf::Twips(context.mouse_position.y)};
  const bool left_down = context.input.pressed_keys.contains(left_key);
  // change.buttons tells which buttons changed, while pressed_keys tells which are down now. It
  // takes both to tell a press from a release.
  const bool left_changed = (change.buttons & mouse_button_bit(MouseButton::Left)) != 0;

  // Steps 1 and 2: the object now under the mouse.
  MouseCursor cursor = mouse.cursor;
  // With the mouse outside the stage nothing is under it, so a hovered object is rolled out of
  // below.
  const std::optional<InteractiveObject> now = mouse.in_stage ? mouse_pick(context, true) : std::nullopt;
  EventQueue queue;
  if (change.moved) queue.push_back({now.value_or(stage), ClipEventKind::MouseMoveInside});

  // Steps 4 and 5: what was hovered and pressed, less removed AVM1 objects.
  const std::optional<InteractiveObject> old_hovered = mouse.hovered;
  // Without a button change or a move, the hover is left alone even if the pick finds something
  // else now.
  bool keep = change.buttons == 0 && !change.moved && mouse.hovered;
  bool hover_replaced = false;
  if (removed(mouse.hovered)) {
    const InteractiveObject gone = *mouse.hovered;
    mouse.hovered.reset();
    // The timeline may have put a new copy of the removed object in the same place. It takes over
    // the hover silently: hovered then equals now, and the roll step below sends nothing.
    if (now && same_placement(gone, *now)) {
      mouse.hovered = now;
      hover_replaced = true;
    }
  }
  auto& left = mouse.pressed_by(MouseButton::Left);
  if (removed(left)) {
    const InteractiveObject gone = *left;
    // The pressed object need not be under the mouse, so its replacement is searched for in the
    // whole tree. The slot becomes empty when there is none.
    left = find_placement(display.stage, gone);
  }
  // keep can be true here only if something was hovered, so the dereference holds. An object
  // hidden since the last call is rolled out of even though the mouse stood still.
  keep = keep && old_hovered->as_display_object().get().base.has(display_flags::visible);

  // Step 6: the cursor looked at again before any roll or button step.
  bool needs_check = false;
  if (cursor != MouseCursor::Arrow) {
    // While something is hovered or pressed, a change of the left button just marks the cursor for
    // the next call. If a click removes its own button, that next call finds both slots empty and
    // goes back to the arrow.
    if (mouse.hovered || left) {
      needs_check = left_changed;
    } else if (mouse.cursor_needs_check) {
      cursor = MouseCursor::Arrow;
    } else if (!left_down && (left_changed || change.moved)) {
      cursor = MouseCursor::Arrow;
    }
  }

  // Step 7: roll out of what was hovered and over what is there now.
  const std::optional<InteractiveObject> after_cancel = mouse.hovered;
  // Entered when the hover really changes. Moving from A to B with the left button up queues
  // RollOut for A, naming B, then RollOver for B, naming A.
  if (!keep && !(mouse.hovered == now)) {
    const std::optional<InteractiveObject> old = mouse.hovered;
    if (!left_down) {
      if (old) queue.push_back({*old, ClipEvent::with_related(ClipEventKind::RollOut, now)});
      if (now) {
        cursor = interactive::mouse_cursor(display, *now, point);
        queue.push_back({*now, ClipEvent::with_related(ClipEventKind::RollOver, old)});
      } else {
        cursor = MouseCursor::Arrow;
      }
    } else {
      if (!hover_replaced) mouse.hovered = now;
      const std::optional<InteractiveObject> pressed = left;
      // With the left button held, the pressed object hears when the mouse leaves it and when it
      // comes back. The cursor is left as it is for the length of the drag.
      if (pressed && old && *pressed == *old) {
        queue.push_back({*pressed, ClipEvent::with_related(ClipEventKind::DragOut, now)});
      } else if (pressed && now && *pressed == *now) {
        queue.push_back({*pressed, ClipEvent::with_related(ClipEventKind::DragOver, old)});
      }
      const bool avm2 = MovieClip::is_avm2_movie(context.root_movie);
      // Objects other than the pressed one are told as well, except while an AVM1 movie drags a
      // clip. AVM2 roots send the roll events even with the button held.
      if (!(context.drag && !avm2)) {
        if (old) {
          if (avm2) queue.push_back({*old, ClipEvent::with_related(ClipEventKind::RollOut, now)});
          // The pressed object had its drag event above and must not get a second one. In an AVM1
          // movie, pressing A and moving to B queues DragOut for A and DragOver for B, one each.
          if (!(pressed && *pressed == *old) && !display_object::is_avm2_movie(old->as_display_object()))
            queue.push_back({*old, ClipEvent::with_related(ClipEventKind::DragOut, now)});
        }
        if (now) {
          if (avm2) queue.push_back({*now, ClipEvent::with_related(ClipEventKind::RollOver, old)});
          if (!(pressed && *pressed == *now) && !display_object::is_avm2_movie(now->as_display_object()))
            queue.push_back({*now, ClipEvent::with_related(ClipEventKind::DragOver, old)});
        }
      }
    }
    if (!hover_replaced) mouse.hovered = now;
  }

  // Step 8: the changed buttons, Left, Middle, Right.
  struct ButtonEvents {
    MouseButton button;
    std::uint32_t key;
    ClipEventKind press, up_inside, release, release_outside;
  };
  // The second column is the key code under which pressed_keys holds the button. The row order is
  // the order of events when several buttons change in one call.
  static constexpr ButtonEvents buttons[] = {
      {MouseButton::Left, 1, ClipEventKind::Press, ClipEventKind::MouseUpInside, ClipEventKind::Release,
       ClipEventKind::ReleaseOutside},
      {MouseButton::Middle, 4, ClipEventKind::MiddlePress, ClipEventKind::MiddleMouseUpInside,
       ClipEventKind::MiddleRelease, ClipEventKind::MiddleReleaseOutside},
      {MouseButton::Right, 2, ClipEventKind::RightPress, ClipEventKind::RightMouseUpInside,
       ClipEventKind::RightRelease, ClipEventKind::RightReleaseOutside},
  };
  // The click index goes with the left button's press and release; the other buttons send plain
  // events. Without a last click it is 0.
  const std::uint32_t click_index = context.input.last_click.value_or(0);
  for (const ButtonEvents& b : buttons) {
    if ((change.buttons & mouse_button_bit(b.button)) == 0) continue;
    const bool is_left = b.button == MouseButton::Left;
    auto& pressed = mouse.pressed_by(b.button);
    const InteractiveObject at = mouse.hovered.value_or(stage);
    if (context.input.pressed_keys.contains(b.key)) {
      queue.push_back({at, is_left ? ClipEvent::with_index(b.press, click_index) : ClipEvent(b.press)});
      // A press over nothing goes to the stage and fills no slot, so its release is matched
      // against an empty one.
      if (mouse.hovered) pressed = mouse.hovered;
      continue;
    }
    queue.push_back({at, b.up_inside});
    // Compared by placement too, so a button that the timeline replaced while it was held still
    // gets a release and not a release outside.
    if (same_or_same_placement(pressed, mouse.hovered)) {
      if (is_left && pressed) cursor = interactive::mouse_cursor(display, *pressed, point);
      queue.push_back({pressed.value_or(stage), is_left ? ClipEvent::with_index(b.release, click_index)
                                                        : ClipEvent(b.release)});
    } else {
      queue.push_back({pressed.value_or(stage), b.release_outside});
      if (is_left) {
        if (mouse.hovered) {
          cursor = interactive::mouse_cursor(display, *mouse.hovered, point);
          // The drag ends with this release, so the object under the mouse is told of a roll-over
          // now, related to what was hovered before the roll step.
          queue.push_back({*mouse.hovered, ClipEvent::with_related(ClipEventKind::RollOver, after_cancel)});
        } else {
          cursor = MouseCursor::Arrow;
        }
      }
    }
    // The queue holds its own copies of the target, so the slot can be emptied before delivery.
    pressed.reset();
  }

  // Step 9: delivery, AVM1 first, then focus on a left press, then AS3.
  bool redraw = false;
  for (const QueuedEvent& queued : queue) {
    // Looked at on delivery and not when queued, because a handler of an earlier event may have
    // removed this target. The redraw check below still counts the event.
    if (!queued.target.as_display_object().get().base.has(display_flags::avm1_removed)) {
      if (interactive::handle_clip_event(display, queued.target, queued.event)) handled = true;
      // Press is the left button's event; middle and right presses have kinds of their own and do
      // not move the focus. This runs between the two deliveries, so AVM1 handlers see the old
      // focus and AS3 listeners the new one.
      if (queued.event.kind == ClipEventKind::Press) focus_on_press(context, display, queued.target);
      if (event_dispatch_to_avm2(context, queued.target, queued.event)) handled = true;
    }
    if (redraws(queued.target, queued.event, display)) redraw = true;
  }

  // Steps 10 and 11.
  if (context.hooks.run_actions) context.hooks.run_actions(context);
  // The interface is told only of a real change, after the handlers and the queued actions have
  // run.
  if (cursor != mouse.cursor) {
    mouse.cursor = cursor;
    context.ui.set_mouse_cursor(cursor);
  }
  mouse.cursor_needs_check = needs_check;
  return redraw;
}

// A hook that is already set is kept. The empty change means no button and no move, so this call
// mostly catches content that appeared or was hidden under a still mouse.
void install_mouse_hooks(EngineHooks& hooks) {
  if (hooks.update_mouse_state) return;
  hooks.update_mouse_state = [](UpdateContext& context) {
    bool handled = false;
    if (update_mouse_state(context, {}, handled)) context.redraw_needed = true;
  };
}

}  // namespace kestrune::player
