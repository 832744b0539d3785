// Natives of flash.external::ExternalInterface: calls between the movie and
// the program that hosts the player, when the host offers them.
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/external_value.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/external.hpp"
#include "core/runtime/external_interface.hpp"

namespace kestrune::avm2::globals::flash::external::external_interface {

namespace {

// The host, or #2067 without one.
Result<ExternalInterfaceProvider*> host(Context& cx) {
  if (cx.player && cx.player->external_interface().available())
    return cx.player->external_interface().provider().get();
  return std::unexpected(error::make_error(cx, ErrorId::ExternalInterfaceUnavailable));
}

// The function name as UTF-8, null read as "null".
Result<std::string> function_name(Context& cx, const Value& value) {
  if (value.is_null_or_undefined()) return std::string("null");
  return OSTREL_TRY(value.coerce_to_string(cx)).as_wstr().to_utf8_lossy().into_string();
}

}  // namespace

Result<Value> get_available(Context& cx, Value, std::span<const Value>) {
  return Value(cx.player && cx.player->external_interface().available());
}

Result<Value> get_object_id(Context& cx, Value, std::span<const Value>) {
  if (!cx.player || !cx.player->external_interface().available()) return Value::null();
  const std::optional<std::string> id = cx.player->external_interface().provider()->object_id();
  if (!id) return Value::null();
  return Value(AvmString::new_utf8(cx.mc, *id));
}

// A null function removes the name without telling the host; any other
// replaces the name's function and is announced.
Result<Value> add_callback(Context& cx, Value, std::span<const Value> args) {
  const std::string name = OSTREL_TRY(function_name(cx, arg(args, 0)));
  ExternalInterfaceProvider* provider = OSTREL_TRY(host(cx));
  ExternalInterface& bridge = cx.player->external_interface();
  const auto function = arg(args, 1).object();
  if (!function) {
    bridge.remove_callback(name);
    return Value();
  }
  bridge.set_callback(name, gc::Gc<gc::Object>(function->ptr()));
  provider->announce_callback(name);
  return Value();
}

// The arguments are converted before the host is called: a value that
// cannot be (a cycle, nesting too deep) is thrown and the host never sees
// the call.
Result<Value> call(Context& cx, Value, std::span<const Value> args) {
  const std::string name = OSTREL_TRY(function_name(cx, arg(args, 0)));
  ExternalInterfaceProvider* provider = OSTREL_TRY(host(cx));
  std::vector<kestrune::external::Value> values;
  for (std::size_t i = 1; i < args.size(); ++i)
    values.push_back(OSTREL_TRY(kestrune::external::Value::from_avm2(args[i], cx)));
  const kestrune::external::Value answer = provider->call_function(cx.player->update_context(), name, values);
  return answer.into_avm2(cx);
}

}  // namespace kestrune::avm2::globals::flash::external::external_interface
