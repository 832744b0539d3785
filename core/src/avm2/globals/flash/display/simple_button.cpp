// flash.display::SimpleButton natives over the engine's AS3 button.
#include "display_object_support.hpp"

#include "core/avm2/error.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/display.hpp"
#include "core/display_object/avm2_button.hpp"

namespace kestrune::avm2::globals::flash::display::simple_button {

namespace {

using display_natives::arg;

// Empty both for a receiver without a display object and for one that is no button; the getters
// and setters then return a default Value.
std::optional<Avm2Button> button_of(const Value& receiver) {
  const auto object = StageObject::display_object_of(receiver);
  return object ? Avm2Button::from(*object) : std::nullopt;
}

// Reading a state needs no player, since it looks up the object stored for the slot and changes
// nothing.
Result<Value> read_state(const Value& receiver, Avm2ButtonSlot slot) {
  const auto button = button_of(receiver);
  if (!button) return Value();
  return display_natives::script_object(button->state_object(slot));
}

// A state that would make the button its own ancestor is refused before
// anything changes.
Result<void> store_state(Context& cx, Avm2Button button, std::uint8_t state_bit, std::optional<DisplayObject> object) {
  // An empty object has no ancestry to check and goes straight on to set_state_child, which is how
  // a script's null reaches the button.
  if (object) {
    switch (button.state_child_fault(*object)) {
      // The two faults raise different script errors: one for using the button itself as its
      // state, the other for using something that contains the button.
      case StateChildFault::IsButton: return std::unexpected(error::make_error(cx, ErrorId::ChildOfItself));
      case StateChildFault::IsAncestor: return std::unexpected(error::make_error(cx, ErrorId::ChildOfDescendant));
      case StateChildFault::None: break;
    }
  }
  // cx.player is not tested here. Both callers, write_state and init, return early without a
  // player, and a new caller must do the same.
  DisplayContext ctx = cx.player->display_context();
  button.set_state_child(ctx, state_bit, object);
  return {};
}

Result<Value> write_state(Context& cx, const Value& receiver, std::span<const Value> args, std::uint8_t state_bit) {
  const auto button = button_of(receiver);
  if (!button || !cx.player) return Value();
  // A value that is no display object becomes an empty optional, so it is handled like null and
  // raises no type error here.
  OSTREL_TRY(store_state(cx, *button, state_bit, StageObject::display_object_of(arg(args, 0))));
  return Value();
}

// The three boolean getters pass a small function that picks their field from ButtonData, so the
// receiver check is written once.
template <class Read>
Result<Value> read_flag(const Value& receiver, Read read) {
  const auto button = button_of(receiver);
  if (!button) return Value();
  return Value(read(button->button()));
}

}  // namespace

// Reads choose the state by Avm2ButtonSlot and writes by a swf::ButtonState bit. Nothing ties the
// two together, so each getter and setter pair must name the same state.
Result<Value> get_up_state(Context&, Value receiver, std::span<const Value>) {
  return read_state(receiver, Avm2ButtonSlot::Up);
}
Result<Value> set_up_state(Context& cx, Value receiver, std::span<const Value> args) {
  return write_state(cx, receiver, args, swf::ButtonState::UP);
}
Result<Value> get_over_state(Context&, Value receiver, std::span<const Value>) {
  return read_state(receiver, Avm2ButtonSlot::Over);
}
Result<Value> set_over_state(Context& cx, Value receiver, std::span<const Value> args) {
  return write_state(cx, receiver, args, swf::ButtonState::OVER);
}
Result<Value> get_down_state(Context&, Value receiver, std::span<const Value>) {
  return read_state(receiver, Avm2ButtonSlot::Down);
}
Result<Value> set_down_state(Context& cx, Value receiver, std::span<const Value> args) {
  return write_state(cx, receiver, args, swf::ButtonState::DOWN);
}
Result<Value> get_hit_test_state(Context&, Value receiver, std::span<const Value>) {
  return read_state(receiver, Avm2ButtonSlot::HitTest);
}
// Passes through the same ancestry checks as the visible states, so a hit area that contains the
// button is refused too.
Result<Value> set_hit_test_state(Context& cx, Value receiver, std::span<const Value> args) {
  return write_state(cx, receiver, args, swf::ButtonState::HIT_TEST);
}

Result<Value> get_enabled(Context&, Value receiver, std::span<const Value>) {
  return read_flag(receiver, [](const ButtonData& data) { return data.enabled; });
}
Result<Value> set_enabled(Context& cx, Value receiver, std::span<const Value> args) {
  const auto button = button_of(receiver);
  // A player is required because set_enabled takes a display context; the menu and hand cursor
  // setters below need just cx.mc.
  if (!button || !cx.player) return Value();
  DisplayContext ctx = cx.player->display_context();
  button->set_enabled(ctx, arg(args, 0).coerce_to_boolean());
  return Value();
}

Result<Value> get_track_as_menu(Context&, Value receiver, std::span<const Value>) {
  return read_flag(receiver, [](const ButtonData& data) { return data.track_as_menu; });
}
Result<Value> set_track_as_menu(Context& cx, Value receiver, std::span<const Value> args) {
  // Without a button the argument is not even coerced, and the assignment has no effect.
  if (const auto button = button_of(receiver)) button->set_track_as_menu(cx.mc, arg(args, 0).coerce_to_boolean());
  return Value();
}

Result<Value> get_use_hand_cursor(Context&, Value receiver, std::span<const Value>) {
  return read_flag(receiver, [](const ButtonData& data) { return data.use_hand_cursor; });
}
Result<Value> set_use_hand_cursor(Context& cx, Value receiver, std::span<const Value> args) {
  if (const auto button = button_of(receiver)) button->set_use_hand_cursor(cx.mc, arg(args, 0).coerce_to_boolean());
  return Value();
}

Result<Value> init(Context& cx, Value receiver, std::span<const Value> args) {
  const auto object = StageObject::display_object_of(receiver);
  // Outside a player the button stands alone, without a display object.
  if (!object || !cx.player) return Value();
  // The receiver must be a button by this point: expect hands back an Avm2Button directly, with no
  // empty case to handle as button_of has.
  const Avm2Button button = Avm2Button::expect(*object);
  // Follows the order of the constructor's arguments, as one index i is used for both: argument 0
  // is the up state and argument 3 the hit area.
  constexpr std::uint8_t kOrder[] = {swf::ButtonState::UP, swf::ButtonState::OVER, swf::ButtonState::DOWN,
                                     swf::ButtonState::HIT_TEST};
  // Missing and null arguments are skipped, not written as empty states. If one state is refused,
  // the earlier ones stay set and the button's frame is not constructed by this call.
  for (std::size_t i = 0; i < std::size(kOrder); ++i)
    if (const auto state = StageObject::display_object_of(arg(args, i)))
      OSTREL_TRY(store_state(cx, button, kOrder[i], state));
  DisplayContext ctx = cx.player->display_context();
  // Comes after the loop so that the states given to the constructor are in place when the button
  // builds its frame.
  button.construct_frame(ctx);
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::display::simple_button
