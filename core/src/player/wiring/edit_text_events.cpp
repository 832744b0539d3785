// The clip events a text field answers: a press selects by its click count
// and follows a link under it, a move while pressed drags the selection, the
// wheel scrolls and tells the field's AVM1 listeners.
#include <algorithm>
#include <string>

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/scope.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/player/wiring/edit_text.hpp"

namespace kestrune::edit_text_player {

namespace {

constexpr std::string_view kEventsLog = "kestrune_core::display_object::edit_text";
constexpr std::string_view ASFUNCTION = "asfunction:";
constexpr std::string_view EVENT = "event:";

swf::Point mouse_point(const UpdateContext& context) {
  return {swf::Twips(context.mouse_position.x), swf::Twips(context.mouse_position.y)};
}

std::string utf8(wstr::WStr text) { return text.to_utf8_lossy().into_string(); }

// The span holding the character: the first whose end lies past it.
const html::TextSpan* span_holding(const html::FormatSpans& spans, std::uint32_t index) {
  // Ends are exclusive. With spans of 5 and 3 characters, index 4 is in the first (5 > 4), index 5
  // in the second (8 > 5), and index 8 in neither, which gives null. The sum is 64 bits wide so
  // that adding lengths does not wrap at the index's 32 bits.
  std::uint64_t end = 0;
  for (const html::TextSpan& span : spans.spans) {
    end += span.span_length;
    if (end > index) return &span;
  }
  return nullptr;
}

// "asfunction:name,argument": the AVM1 function the path names, called on
// the field's parent with the argument (none without a comma).
void call_asfunction(UpdateContext& context, EditText field, wstr::WStr url, wstr::WStr rest) {
  const auto parent = display_object::avm1_parent(field.as_display_object());
  if (!parent) return;
  avm1::PlayerContext player(context);
  avm1::Context& cx = player.get();
  const std::uint8_t version = display_object::swf_version(*parent);
  avm1::Environment& env = cx.avm1.environment(version);
  // Names resolve as in the parent's own code: its variables, then the globals.
  const auto parent_object = avm1::Object::from_handle(parent->get().avm1_object);
  // The parent's object is put in front of the globals, so its own variables hide globals of the
  // same name. A parent without an AVM1 object leaves just the globals, and the call gets a
  // default value as its this.
  const auto scope = parent_object
                         ? context.mc.make<avm1::Scope>(*parent_object, env.global_scope, avm1::ScopeClass::Target)
                         : env.global_scope;
  const avm1::Value this_value = parent_object ? avm1::Value(*parent_object) : avm1::Value();
  avm1::Activation activation(cx, avm1::ActivationIdentifier::root("[EditText URL]"), version, scope,
                              cx.avm1.constant_pool(), avm1::handle_of(*parent), this_value);
  // The first comma alone splits the text: "go,a,b" calls go with the single argument "a,b", "go,"
  // passes one empty string, and "go" passes nothing.
  const auto comma = rest.find(u',');
  const wstr::WStr name = comma ? rest.slice(0, *comma) : rest;
  std::vector<avm1::Value> args;
  if (comma) args.emplace_back(AvmString::new_wstr(context.mc, rest.slice(*comma + 1, rest.len())));
  const AvmString function_name = AvmString::new_wstr(context.mc, name);
  // Wrapped in a lambda so that OSTREL_TRY can leave early with the error, which is then logged
  // below. A name whose value is not an object ends quietly as a success.
  const auto called = [&]() -> avm1::Result<void> {
    const avm1::CallableValue found = OSTREL_TRY(activation.get_variable(function_name));
    const auto function = found.value.as_object();
    if (!function) return {};
    OSTREL_TRY(function->call(activation, function_name, this_value, args));
    return {};
  }();
  if (!called) base::log::error(kEventsLog, "Couldn't execute URL \"{}\": {}", utf8(url), called.error().message());
}

// A link of the span holding the character, by its prefix (compared
// case-sensitively): an AVM1 function, an AS3 link event or a page.
void follow_link(UpdateContext& context, EditText field, std::uint32_t index) {
  const html::TextSpan* span = span_holding(field.data().spans(), index);
  // An index past the last span, or a span without a link, leaves the click as a plain selection.
  if (!span || span->url.is_empty()) return;
  const wstr::WStr url = span->url.view();
  // The prefixes are plain ASCII, so their byte count is also their length in characters:
  // "asfunction:go,1" loses 11 and leaves "go,1".
  const auto rest_after = [&](std::string_view prefix) -> std::optional<wstr::WStr> {
    if (!url.starts_with(wstr::WStr::from_latin1(prefix))) return std::nullopt;
    return url.slice(static_cast<std::uint32_t>(prefix.size()), url.len());
  };
  if (const auto rest = rest_after(ASFUNCTION)) {
    call_asfunction(context, field, url, *rest);
  } else if (const auto text = rest_after(EVENT)) {
    const DisplayObject object = field.as_display_object();
    // An "event:" link on a field without an AS3 object is dropped here; it does not fall through
    // to page navigation.
    if (!object.get().has_avm2_object) return;
    DisplayContext display = display_object::display_context(context);
    if (display.hooks.dispatch_link_event) display.hooks.dispatch_link_event(display, object, *text);
  } else {
    context.navigator.navigate_to_url(utf8(url), utf8(span->target.view()), std::nullopt);
  }
}

// The selection is updated even when no character lies under the mouse, with an empty index; a
// link needs a character. Selecting comes before following the link, which may run script. The
// press counts as handled in either case.
bool press(UpdateContext& context, EditText field, std::uint8_t clicks) {
  const auto index = field.screen_position_to_index(mouse_point(context));
  edit_text_mouse::press_select(context.mc, field, index, clicks, context.clock.wall_now());
  if (index) follow_link(context, field, *index);
  return true;
}

// Drags only when the field is the very object the press began on, so moving over another field
// leaves that one's selection alone. The move is reported as unhandled even after a drag.
bool move_while_pressed(UpdateContext& context, EditText field, const TextFieldMoveWhilePressed& move) {
  if (!move.pressed || !(*move.pressed == field.as_display_object())) return false;
  if (const auto index = field.screen_position_to_index(mouse_point(context)))
    edit_text_mouse::drag_select(context.mc, field, *index, context.clock.wall_now());
  return false;
}

// The field's AVM1 listeners hear "onScroller" after every wheel turn,
// whether or not the text moved.
void broadcast_scroller(UpdateContext& context, EditText field) {
  const DisplayObject object = field.as_display_object();
  const auto script_object = avm1::Object::from_handle(object.get().avm1_object);
  // A field without an AVM1 object has no listeners to tell.
  if (!script_object) return;
  avm1::PlayerContext player(context);
  avm1::Context& cx = player.get();
  const std::uint8_t version = display_object::swf_version(object);
  avm1::Environment& env = cx.avm1.environment(version);
  avm1::Activation activation(cx, avm1::ActivationIdentifier::root("[On Scroller]"), version, env.global_scope,
                              cx.avm1.constant_pool(), avm1::handle_of(object), avm1::Value(env.global()));
  // The listeners receive the event name first and the field's own object second. The outcome of
  // the call is discarded, so an error in it does not change what the wheel turn returns.
  const avm1::Value args[] = {avm1::Value(AvmString::new_static(context.mc, "onScroller")),
                              avm1::Value(*script_object)};
  (void)script_object->call_method(activation, cx.common().str_broadcastMessage(), args,
                                   avm1::ExecutionReason::Special);
}

bool wheel(UpdateContext& context, EditText field, const TextFieldWheel& turn) {
  if (!field.data().mouse_wheel_enabled) return false;
  // A hundred pixels count as one line. A pixel delta of 150 is 1.5 lines, so a field at scroll 5
  // is asked to go to 3.5; a positive delta thus lowers the scroll position.
  const double lines = turn.in_pixels ? turn.delta / 100.0 : turn.delta;
  const bool changed = field.set_scroll(context.mc, static_cast<double>(field.data().scroll) - lines);
  broadcast_scroller(context, field);
  return changed;
}

}  // namespace

bool handle_event(UpdateContext& context, EditText field, const TextFieldEvent& event) {
  if (const auto* p = std::get_if<TextFieldPress>(&event)) return press(context, field, p->clicks);
  if (const auto* m = std::get_if<TextFieldMoveWhilePressed>(&event)) return move_while_pressed(context, field, *m);
  if (const auto* w = std::get_if<TextFieldWheel>(&event)) return wheel(context, field, *w);
  return false;
}

// Translates a display list event into the field's own event type. Kinds other than press, move
// and wheel are unhandled, and so is everything when the display context carries no update.
bool handle_clip_event(DisplayContext& display, DisplayObject field, const ClipEvent& event) {
  if (!display.update) return false;
  TextFieldEvent converted;
  switch (event.kind) {
    case ClipEventKind::Press:
      // The click count is clamped before it is narrowed: 300 becomes 255, where a bare cast would
      // wrap it to 44.
      converted = TextFieldPress{static_cast<std::uint8_t>(std::min<std::uint32_t>(event.index, 255))};
      break;
    case ClipEventKind::MouseMove: {
      // Carries the object the left button went down on, or nothing when there is none;
      // move_while_pressed compares it with the field.
      const auto& pressed = display.state.mouse.pressed_by(MouseButton::Left);
      converted = TextFieldMoveWhilePressed{pressed ? std::optional(pressed->as_display_object()) : std::nullopt};
      break;
    }
    case ClipEventKind::MouseWheel: converted = TextFieldWheel{event.wheel_delta, event.wheel_in_pixels}; break;
    default: return false;
  }
  return handle_event(*display.update, EditText::expect(field), converted);
}

}  // namespace kestrune::edit_text_player
