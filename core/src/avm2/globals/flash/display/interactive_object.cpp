// flash.display::InteractiveObject natives: the tab order, the focus
// rectangle and the mouse and double-click switches of an interactive
// display object. Any other receiver reads undefined (focusRect null) and
// ignores writes.
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/display_containers.hpp"
#include "core/display_object/handles.hpp"
#include "core/display_object/interactive.hpp"
#include "display_object_support.hpp"

namespace kestrune::avm2::globals::flash::display::interactive_object {

using namespace display_natives;

namespace {

// Reads and writes the InteractiveData record inside a display object. Each native narrows its
// receiver to an InteractiveObject first, directly or through read_interactive and
// write_interactive, and the on/off switches share read_flag and write_flag. The tab-enabled state
// is different: it goes through the interactive helpers with the player's display context, so it
// also needs a player.
std::optional<InteractiveObject> interactive_of(const Value& receiver) {
  return narrowed(receiver, InteractiveObject::from);
}

template <class Read>
Result<Value> read_interactive(const Value& receiver, Read read_value) {
  return read_narrowed(receiver, InteractiveObject::from,
                       [&](InteractiveObject o) { return read_value(o.as_display_object().get().interactive); });
}

template <class Write>
Result<Value> write_interactive(Context& cx, const Value& receiver, Write write_value) {
  if (const auto object = interactive_of(receiver)) write_value(object->as_display_object().write(cx.mc).interactive);
  return Value();
}

Result<Value> read_flag(const Value& receiver, std::uint8_t flag) {
  return read_interactive(receiver, [&](const InteractiveData& data) { return Value(data.has(flag)); });
}
// The argument is converted by truthiness before the receiver is examined, so a value of any type
// is accepted.
Result<Value> write_flag(Context& cx, const Value& receiver, std::span<const Value> args, std::uint8_t flag) {
  const bool on = arg(args, 0).coerce_to_boolean();
  return write_interactive(cx, receiver, [&](InteractiveData& data) { data.set(flag, on); });
}

}  // namespace

Result<Value> get_tab_index(Context&, Value receiver, std::span<const Value>) {
  return read_interactive(receiver, [](const InteractiveData& data) {
    // -1 stands for no index, matching the value that set_tab_index takes to clear it.
    return Value(data.tab_index ? static_cast<double>(*data.tab_index) : -1.0);
  });
}

// -1 takes the object out of the tab order; below that the old place stays.
Result<Value> set_tab_index(Context& cx, Value receiver, std::span<const Value> args) {
  const Value given = arg(args, 0);
  // Conversion comes before the receiver check, so a failing one raises its error for any
  // receiver.
  const std::int32_t index = given.is_integer() ? given.as_integer() : OSTREL_TRY(given.coerce_to_i32(cx));
  if (!interactive_of(receiver)) return Value();
  // Tested after the receiver, so an unsuitable one never gets this error. -2 is refused here and
  // nothing has been written yet.
  if (index < -1) {
    const error_messages::ErrorArg details[] = {std::string_view("tabIndex"), std::int64_t{index}};
    return std::unexpected(error::make_error_with(cx, ErrorId::NegativeParameter, details));
  }
  return write_interactive(cx, receiver, [&](InteractiveData& data) {
    // Only -1 and up get this far, so the cast below sees no negative number.
    if (index == -1) data.tab_index.reset();
    else data.tab_index = static_cast<std::uint32_t>(index);
  });
}

// Three states are told apart: null for unset, true and false.
Result<Value> get_focus_rect(Context&, Value receiver, std::span<const Value>) {
  const auto object = interactive_of(receiver);
  if (!object) return Value::null();
  const auto& setting = object->as_display_object().get().interactive.focus_rect;
  return setting ? Value(*setting) : Value::null();
}

// A Boolean is kept; null unsets; any other value is false.
Result<Value> set_focus_rect(Context& cx, Value receiver, std::span<const Value> args) {
  const Value given = arg(args, 0);
  std::optional<bool> setting;
  // There is no conversion to Boolean: the number 1 is stored as false. Undefined unsets just as
  // null does.
  if (given.is_bool()) setting = given.as_bool();
  else if (!given.is_null_or_undefined()) setting = false;
  return write_interactive(cx, receiver, [&](InteractiveData& data) { data.focus_rect = setting; });
}

// Asks for the effective value, worked out with the display context, instead of reading a field of
// the record. Without a player the result is undefined.
Result<Value> get_tab_enabled(Context& cx, Value receiver, std::span<const Value>) {
  const auto object = interactive_of(receiver);
  if (!object || !cx.player) return Value();
  DisplayContext ctx = cx.player->display_context();
  return Value(interactive::tab_enabled_effective(ctx, *object));
}

Result<Value> set_tab_enabled(Context& cx, Value receiver, std::span<const Value> args) {
  const bool on = arg(args, 0).coerce_to_boolean();
  const auto object = interactive_of(receiver);
  if (!object || !cx.player) return Value();
  DisplayContext ctx = cx.player->display_context();
  // Stored through the helper and not by write_interactive, as the counterpart of
  // tab_enabled_effective.
  interactive::store_tab_enabled(ctx, *object, on);
  return Value();
}

Result<Value> get_mouse_enabled(Context&, Value receiver, std::span<const Value>) {
  return read_flag(receiver, InteractiveData::mouse_enabled);
}
Result<Value> set_mouse_enabled(Context& cx, Value receiver, std::span<const Value> args) {
  return write_flag(cx, receiver, args, InteractiveData::mouse_enabled);
}

Result<Value> get_double_click_enabled(Context&, Value receiver, std::span<const Value>) {
  return read_flag(receiver, InteractiveData::double_click_enabled);
}
// Shares write_flag with mouseEnabled; only the flag differs, so setting one leaves the other to
// its own call.
Result<Value> set_double_click_enabled(Context& cx, Value receiver, std::span<const Value> args) {
  return write_flag(cx, receiver, args, InteractiveData::double_click_enabled);
}

}  // namespace kestrune::avm2::globals::flash::display::interactive_object
