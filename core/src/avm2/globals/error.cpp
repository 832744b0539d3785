// Error natives.
#include "core/avm2/globals/error.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2::globals::error_natives {

namespace {

// Natives for the script Error class: the stack trace text, the message text for an error number,
// and the set-up of the class's prototype. The trace is the error's own string followed by lines
// made from the call stack held in the error object.
constexpr std::uint8_t kFirstTraceVersion = 18;

}  // namespace

Result<Value> get_stack_trace(Context& cx, Value receiver, std::span<const Value>) {
  const Avm2& avm2 = cx.avm2;
  // The player and the calling movie must both be at version 18 or later, so a version 17 movie in
  // a newer player gets null. A debug player skips both tests.
  const bool available = (avm2.player_version >= kFirstTraceVersion && calling_swf_version(avm2) >= kFirstTraceVersion) ||
                         avm2.is_debug;
  if (!available) return Value::null();
  const auto error_object = ErrorObject::from(receiver);
  if (!error_object) return Value::null();
  std::string text = OSTREL_TRY(receiver.coerce_to_string(cx)).display();
  text += stack_trace_lines((*error_object)->call_stack());
  return Value(AvmString::new_utf8(cx.mc, text));
}

Result<Value> get_error_message(Context& cx, Value, std::span<const Value> args) {
  const std::int32_t n = args.empty() ? 0 : OSTREL_TRY(args[0].coerce_to_i32(cx));
  std::string text = fmt::format("Error #{}", n);
  // A negative number is kept from the unsigned lookup: -1 gives just "Error #-1".
  if (n >= 0) {
    const auto id = static_cast<std::uint32_t>(n);
    if (auto tmpl = error_messages::message_template(id); tmpl && error_messages::has_standard_text(id)) {
      text += ": ";
      text += *tmpl;
    }
  }
  return Value(AvmString::new_utf8(cx.mc, text));
}

Result<Value> init_custom_prototype(Context& cx, Value receiver, std::span<const Value>) {
  const auto class_object = ClassObject::from(receiver);
  if (!class_object) base::fatal("initCustomPrototype runs on a class object");
  // The prototype is itself an error object, and the class object and its definition must share
  // this one instance.
  const ErrorObject prototype = ErrorObject::allocate(cx, *class_object);
  ClassObject::link_prototype(cx, *class_object, prototype);
  // Errors made by the engine reach the prototype through the definition.
  Class::set_prototype(cx.mc, (*class_object)->inner_class(), prototype);
  return Value();
}

Result<avm2::Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return ErrorObject::allocator(cx, class_object);
}

}  // namespace kestrune::avm2::globals::error_natives
