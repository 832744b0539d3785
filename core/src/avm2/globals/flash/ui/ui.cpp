// Natives of flash.ui's Mouse and Keyboard. The pointer's visibility is the
// user-interface backend's; the keyboard answers are fixed.
#include "core/avm2/context.hpp"
#include "core/avm2/globals/external.hpp"
#include "core/runtime/backend/ui.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2::globals::flash::ui {

namespace mouse {

Result<Value> hide(Context& cx, Value, std::span<const Value>) {
  // Without a player there is no backend to tell, so the call changes nothing and still succeeds.
  if (cx.player) cx.player->ui().set_mouse_visible(false);
  return Value();
}

Result<Value> show(Context& cx, Value, std::span<const Value>) {
  if (cx.player) cx.player->ui().set_mouse_visible(true);
  return Value();
}

}  // namespace mouse

namespace keyboard {

namespace {

// Records in the player's stub tracker that script asked for a member whose answer is fixed.
// Without a player nothing is recorded, and the getter still answers.
void report_getter_stub(Context& cx, std::string_view member) {
  if (cx.player) cx.player->stub_tracker().encounter(Stub::avm2_getter("flash.ui.Keyboard", member));
}

}  // namespace

// Reports first, then answers false whatever the state of the real key. The other natives here
// follow the same two steps and differ only in the name and the answer.
Result<Value> get_caps_lock(Context& cx, Value, std::span<const Value>) {
  report_getter_stub(cx, "capsLock");
  return Value(false);
}

Result<Value> get_num_lock(Context& cx, Value, std::span<const Value>) {
  report_getter_stub(cx, "numLock");
  return Value(false);
}

Result<Value> get_has_virtual_keyboard(Context& cx, Value, std::span<const Value>) {
  report_getter_stub(cx, "hasVirtualKeyboard");
  return Value(false);
}

Result<Value> get_physical_keyboard_type(Context& cx, Value, std::span<const Value>) {
  report_getter_stub(cx, "physicalKeyboardType");
  return Value(cx.intern("alphanumeric"));
}

Result<Value> is_accessible(Context& cx, Value, std::span<const Value>) {
  report_getter_stub(cx, "isAccessible");
  return Value(true);
}

}  // namespace keyboard

}  // namespace kestrune::avm2::globals::flash::ui
