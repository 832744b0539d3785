// The keyboard focus: its moves, the notifications on both script sides,
// the highlight and the virtual-keyboard request.
#include "core/player/focus_tracker.hpp"

#include "base/log.hpp"
#include "core/avm1/action_queue.hpp"
#include "core/avm1/runtime.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/interactive.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/wiring/edit_text.hpp"
#include "core/player/wiring/focus_events.hpp"

namespace kestrune {

namespace {

constexpr std::string_view focus_target = "kestrune_core::focus_tracker";

bool is_avm2(DisplayObject object) { return display_object::is_avm2_movie(object); }

std::optional<avm1::Object> avm1_object_of(DisplayObject object) {
  return avm1::Object::from_handle(object.get().avm1_object);
}

// The objects told on the AVM1 side: buttons and clips with an AVM1
// object, and text fields of AVM1 movies with one.
bool on_avm1_side(DisplayObject object) {
  switch (object.kind) {
    case DisplayObjectKind::Avm1Button:
    case DisplayObjectKind::MovieClip: return object.get().avm1_object.has_value();
    case DisplayObjectKind::EditText: return !is_avm2(object) && object.get().avm1_object.has_value();
    default: return false;
  }
}

// The objects told on the AS3 side: the kinds that can hold an AS3 object
// with one, and text fields of AVM2 movies with one.
bool on_avm2_side(DisplayObject object) {
  switch (object.kind) {
    case DisplayObjectKind::Avm2Button:
    case DisplayObjectKind::MovieClip:
    case DisplayObjectKind::TextLine:
    case DisplayObjectKind::Stage:
    case DisplayObjectKind::LoaderDisplay: return object.get().avm2_object.has_value();
    case DisplayObjectKind::EditText: return is_avm2(object) && object.get().avm2_object.has_value();
    default: return false;
  }
}

avm1::Value avm1_value_of(const std::optional<DisplayObject>& object) {
  // Null also stands for an object that is not on the AVM1 side, so a script told of a move to an
  // AS3 object sees null.
  if (!object || !on_avm1_side(*object)) return avm1::Value::null();
  return avm1::Value(*avm1_object_of(*object));
}

std::optional<DisplayObject> as_display(const std::optional<InteractiveObject>& object) {
  if (!object) return std::nullopt;
  return object->as_display_object();
}

std::string debug_form(const std::optional<DisplayObject>& object) {
  if (!object) return "None";
  return fmt::format("Some({} {})", kind_name(object->kind), display_object::path(*object).as_wstr().to_utf8_lossy().into_string());
}

// The focusRect setting of one object: a script's setting on an AVM1
// object, else the object's own.
std::optional<bool> focus_rect_of(UpdateContext& context, DisplayObject object) {
  // The list holds weak handles: entries whose object is gone are passed over, and the first live
  // match wins over the object's own setting.
  for (const auto& [weak, on] : context.avm1_display.focus_rects) {
    const auto node = weak.upgrade(context.mc);
    if (node && *node == object.node) return on;
  }
  return object.get().interactive.focus_rect;
}

// Carries out the notifications of one focus move. set_focus makes one per move and decides on
// which side, and in what order, the objects are told.
class FocusChange {
public:
  explicit FocusChange(UpdateContext& context) : context_(context) {}

  // The has-focus flag, the text field's own handling, then the AVM1
  // on-method or the AS3 focus event.
  void tell(DisplayObject object, bool focused, const std::optional<DisplayObject>& other, bool avm1_side) {
    // The flag and the field's own handling come before the script call, so a handler finds the
    // object in its new state.
    if (const auto interactive = InteractiveObject::from(object)) interactive->set_has_focus(context_.mc, focused);
    if (const auto field = EditText::from(object)) edit_text_player::on_focus_changed(context_, *field, focused);
    if (avm1_side) {
      const auto script_object = avm1_object_of(object);
      if (!script_object) return;
      avm1::PlayerContext player(context_);
      const AvmString name = AvmString::new_static(context_.mc, focused ? "onSetFocus" : "onKillFocus");
      // The argument is the other end of the move: the new focus for onKillFocus, the old one for
      // onSetFocus.
      const avm1::Value args[] = {avm1_value_of(other)};
      avm1::run_stack_frame_for_method(player.get(), avm1::handle_of(object), *script_object, name, args);
      return;
    }
    player::dispatch_focus_event(context_, focused ? "focusIn" : "focusOut", object, other, 0, false);
  }

  void broadcast(const std::optional<DisplayObject>& old_focus, const std::optional<DisplayObject>& new_focus) {
    // The listeners are run on the stage's child at depth 0; without a stage or that child nothing
    // is sent.
    if (!context_.display_stage) return;
    const auto root = context_.display_stage->get().children->child_at_depth(0);
    if (!root) return;
    avm1::PlayerContext player(context_);
    const avm1::Value args[] = {avm1_value_of(old_focus), avm1_value_of(new_focus)};
    avm1::notify_system_listeners(player.get(), avm1::handle_of(*root), AvmString::new_static(context_.mc, "Selection"),
                                  AvmString::new_static(context_.mc, "onSetFocus"), args);
  }

private:
  UpdateContext& context_;
};

void request_virtual_keyboard(UpdateContext& context) {
  // Reads the stored focus and takes no parameter, so after nested changes the request matches the
  // focus that holds now. Only a text field that is not read-only opens the keyboard; no focus and
  // other objects close it.
  const auto& focus = context.display.focus;
  const auto field = focus ? EditText::from(*focus) : std::nullopt;
  if (field && !field->data().has(EditTextFlag::READ_ONLY)) context.ui.open_virtual_keyboard();
  else context.ui.close_virtual_keyboard();
}

}  // namespace

std::optional<DisplayObject> FocusTracker::focus() const { return context_.display.focus; }
FocusHighlight FocusTracker::highlight() const { return context_.display.highlight; }

// Moves the focus and tells both script sides. A handler may ask for another move from inside a
// notification, which is why the nesting is counted and limited. run_actions has the queued
// actions run first, if that hook is installed.
void FocusTracker::set_focus(std::optional<InteractiveObject> focus, bool run_actions) const {
  DisplayState& state = context_.display;
  if (state.focus_nesting >= max_nesting) {
    if (state.focus_nesting == max_nesting) {
      base::log::warn(focus_target, "Focus changes nested deeper than {} levels: the request is dropped", max_nesting);
      ++state.focus_nesting;  // once per outermost change
    }
    return;
  }
  const std::uint32_t outer = state.focus_nesting;
  ++state.focus_nesting;
  struct Restore {
    DisplayState& state;
    std::uint32_t level;
    // Puts back the saved level instead of subtracting one, so the extra step made at the limit is
    // undone as well: with a limit of 3, the count goes from 4 back to 2 when the innermost
    // accepted change returns.
    ~Restore() { state.focus_nesting = level; }
  } restore{state, outer};

  // 1. The hover state of AVM1 objects follows the keyboard focus.
  const std::optional<DisplayObject> new_focus = as_display(focus);
  // An AS3 focus leaves the hover state alone; a cleared focus does not.
  if (!(new_focus && is_avm2(*new_focus))) {
    DisplayContext display = display_object::display_context(context_);
    MouseData& mouse = state.mouse;
    if (!mouse.hovered) {
      mouse.hovered = focus;
      if (focus) interactive::handle_clip_event(display, *focus, ClipEvent::with_related(ClipEventKind::RollOver, {}));
    } else if (!is_avm2(mouse.hovered->as_display_object())) {
      const InteractiveObject hovered = *mouse.hovered;
      // Stored before the events go out, so a handler sees the new state; the copy above keeps the
      // old object for both events.
      mouse.hovered = focus;
      interactive::handle_clip_event(display, hovered, ClipEvent::with_related(ClipEventKind::RollOut, focus));
      if (focus) interactive::handle_clip_event(display, *focus, ClipEvent::with_related(ClipEventKind::RollOver, hovered));
    }
  }
  // 2.
  if (run_actions && context_.hooks.run_actions) context_.hooks.run_actions(context_);
  // 3.
  const std::optional<DisplayObject> old_focus = state.focus;
  if (!new_focus && !old_focus) {
    context_.ui.close_virtual_keyboard();
    return;
  }
  // A request for the object that already has the focus skips the notifications but still reaches
  // the keyboard request at the end.
  if (!(new_focus && old_focus && *new_focus == *old_focus)) {
    // 4.
    state.focus = new_focus;
    // Works from the focus stored just above, so it must follow that line; both are done before
    // any focus handler runs.
    update_highlight();
    FocusChange change(context_);
    // 5, 6: the AVM1 side, old focus first.
    const bool old_avm1 = old_focus && on_avm1_side(*old_focus);
    // Both sides are settled before a focus handler runs, so steps 8 and 9 leave out exactly the
    // objects that steps 5 and 6 covered.
    const bool new_avm1 = new_focus && on_avm1_side(*new_focus);
    if (old_avm1) change.tell(*old_focus, false, new_focus, true);
    if (new_avm1) change.tell(*new_focus, true, old_focus, true);
    // 7.
    change.broadcast(old_focus, new_focus);
    // 8, 9: the AS3 side; an object of neither side only changes its flag.
    if (old_focus && !old_avm1) {
      if (on_avm2_side(*old_focus)) change.tell(*old_focus, false, new_focus, false);
      else if (const auto interactive = InteractiveObject::from(*old_focus))
        interactive->set_has_focus(context_.mc, false);
    }
    if (new_focus && !new_avm1) {
      if (on_avm2_side(*new_focus)) change.tell(*new_focus, true, old_focus, false);
      else focus->set_has_focus(context_.mc, true);
    }
    // 10.
    base::log::info(focus_target, "Focus is now on {}", debug_form(new_focus));
  }
  // 11.
  request_virtual_keyboard(context_);
}

// Decides what a mouse press does to the focus. A press on nothing clears it, a press on its
// holder only renews the keyboard request, and a press on another object tries to move it.
// Listeners of mouseFocusChange can prevent the clearing and the move.
void FocusTracker::set_focus_on_mouse(std::optional<InteractiveObject> pressed) const {
  const std::optional<DisplayObject> focused = context_.display.focus;
  const std::optional<DisplayObject> target = as_display(pressed);
  if (focused && !target) {
    if (!player::dispatch_focus_event(context_, "mouseFocusChange", focused, std::nullopt, 0, true))
      set_focus(std::nullopt, false);
    return;
  }
  if (focused && *target == *focused) {
    request_virtual_keyboard(context_);
    return;
  }
  if (!focused && !target) {
    context_.ui.close_virtual_keyboard();
    return;
  }
  // With no focus the event goes to the stage, for a press in an AS3 movie only.
  const bool prevented =
      (focused || is_avm2(*target)) &&
      player::dispatch_focus_event(context_, "mouseFocusChange", focused, target, 0, true);
  if (prevented) return;
  DisplayContext display = display_object::display_context(context_);
  // A press on something that cannot take the focus by mouse clears the focus instead of leaving
  // it with its holder.
  set_focus(interactive::is_focusable_by_mouse(display, *pressed) ? pressed : std::nullopt, false);
}

void FocusTracker::update_highlight() const {
  DisplayState& state = context_.display;
  const auto focus = state.focus;
  if (!focus) {
    state.highlight = FocusHighlight::NoFocus;
    return;
  }
  const DisplayObject object = *focus;
  bool shown = false;
  const bool never_shown = object.kind == DisplayObjectKind::Stage || object.kind == DisplayObjectKind::EditText ||
                           (object.kind == DisplayObjectKind::MovieClip && interactive::is_root_clip(object));
  if (!never_shown) {
    // The object's own setting counts from SWF 6 on; else the stage's.
    const auto own = focus_rect_of(context_, object);
    // With an own setting of false and a stage setting of true, a version 6 object gives false and
    // a version 5 object gives true.
    shown = own && display_object::swf_version(object) >= 6 ? *own : context_.avm1_display.stage_focus_rect;
  }
  if (!shown) {
    state.highlight = FocusHighlight::Hidden;
    return;
  }
  const auto interactive = InteractiveObject::from(object);
  const swf::Rectangle bounds = interactive ? interactive::highlight_bounds(*interactive) : render::invalid_rectangle();
  // Both width and height must be zero for a point: bounds 0 wide and 100 high still show the
  // highlight. An object that is not interactive gets the invalid rectangle and so ends up hidden.
  const bool point = bounds.x_min == bounds.x_max && bounds.y_min == bounds.y_max;
  state.highlight = render::is_invalid(bounds) || point ? FocusHighlight::Hidden : FocusHighlight::Shown;
}

}  // namespace kestrune
