// The once-per-frame delivery of queued LocalConnection messages: the status
// report to each sender, then the call on its receiver, in either machine.
#include "base/log.hpp"
#include "core/avm1/amf/conversion.hpp"
#include "core/avm1/function.hpp"
#include "core/avm2/local_connection_object.hpp"
#include "core/local_connection/local_connections.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm1_root_call.hpp"
#include "core/player/wiring/avm2_context.hpp"

namespace kestrune::local_connection {

namespace {

constexpr std::string_view kNoRootCallback = "Ignored LocalConnection callback as there's no root movie";
constexpr std::string_view kAvm1Failure = "Unhandled AVM1 error during LocalConnection onStatus: {}";

// A new object from the environment's Object constructor, or a plain one
// when a script has made that global something other than a function.
avm1::Result<avm1::Object> new_avm1_object(avm1::Activation& activation, avm1::Environment& env) {
  // An error raised by the lookup or by the constructor is returned to the caller. The plain
  // object below is for a global that is no function, or a constructor whose result is no object.
  const avm1::Value constructor = OSTREL_TRY(env.global().get(activation, avm1::interned_name(activation, "Object")));
  if (const auto function = constructor.as_object(); function && avm1::as_function(*function)) {
    const avm1::Value made = OSTREL_TRY(function->construct(activation, {}));
    if (const auto object = made.as_object()) return *object;
  }
  return avm1::Object::make(activation.strings(), avm1::Value(env.prototypes.object));
}

}  // namespace

// Works through the messages in queue order. A sender hears "error" when the name had no listener
// at send time or has none now, and otherwise "status", followed by the call on the receiver.
void update_connections(UpdateContext& context) {
  if (context.local_connections.queued() == 0) return;
  // Sends made by the callbacks below queue for the next frame.
  std::vector<LocalConnectionMessage> queue = context.local_connections.take_queue();
  for (LocalConnectionMessage& message : queue) {
    // The name had no listener at send time. That verdict stands even if a connection has taken
    // the name since.
    if (std::holds_alternative<LocalConnectionFailure>(message.body)) {
      send_status(context, message.sender, "error");
      continue;
    }
    auto& delivery = std::get<LocalConnectionDelivery>(message.body);
    // Released with this message, not with the whole queue: a frame's sends
    // may hold much, and the values the calls make of them take as much again.
    const std::vector<kestrune::amf::ValueRef> arguments = std::move(delivery.arguments);
    // Looked up now rather than at send time, as the name may have been closed or taken by another
    // connection in between. A send to a name that is closed before this update ends here with
    // "error", though the send itself had returned true.
    const auto receiver = context.local_connections.listener(delivery.connection_name.as_wstr());
    if (!receiver) {
      send_status(context, message.sender, "error");
      continue;
    }
    // The sender's handler runs before the receiver's method. The receiver was copied out of the
    // table, so the call below still goes to it if this handler closes the name.
    send_status(context, message.sender, "status");
    deliver(context, *receiver, delivery.method_name.as_wstr(), arguments);
  }
}

// The type held in the handle decides the machine: an AVM2 object gets the message through its own
// class, an AVM1 object through a call on the root movie. An error returned from the AVM1 call is
// logged and goes no further, so the messages after it are still handled.
void deliver(UpdateContext& context, const LocalConnectionHandle& receiver, wstr::WStr method_name,
             const std::vector<kestrune::amf::ValueRef>& arguments) {
  if (const auto* object = std::get_if<avm2::Object>(&receiver)) {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    avm2::LocalConnectionObject::deliver_message(cx, *object, AvmString::new_wstr(context.mc, method_name), arguments);
    return;
  }
  if (auto called = avm1_call_on_root(context, std::get<avm1::Object>(receiver), method_name, arguments); !called)
    base::log::error(kLogTarget, kAvm1Failure, called.error());
}

// Splits by machine in the same way as deliver(), and likewise logs an AVM1 error instead of
// returning it, so a failing status handler does not keep the receiver from its call.
void send_status(UpdateContext& context, const LocalConnectionHandle& sender, std::string_view level) {
  if (const auto* object = std::get_if<avm2::Object>(&sender)) {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    avm2::LocalConnectionObject::send_status(cx, *object, level);
    return;
  }
  if (auto called = avm1_status_on_root(context, std::get<avm1::Object>(sender), level); !called)
    base::log::error(kLogTarget, kAvm1Failure, called.error());
}

// Runs the receiver's method in an activation supplied for the root movie and returns a failure as
// text, which deliver() logs.
base::Result<void, std::string> avm1_call_on_root(UpdateContext& context, avm1::Object receiver, wstr::WStr method_name,
                                                  const std::vector<kestrune::amf::ValueRef>& arguments) {
  return avm1::call_on_root_movie(context, kLogTarget, "[LocalConnection call]", kNoRootCallback,
                                  [&](avm1::Activation& activation, avm1::Environment&) {
                                    // One message: its arguments share the reader's references.
                                    avm1::amf::ReferenceCache cache;
                                    // The values are built inside the callback because the
                                    // conversion needs the activation.
                                    std::vector<avm1::Value> values;
                                    values.reserve(arguments.size());
                                    for (const kestrune::amf::ValueRef& argument : arguments)
                                      values.push_back(avm1::amf::to_avm1(activation, argument, cache));
                                    const AvmString name = AvmString::new_wstr(activation.strings().mc, method_name);
                                    return receiver.call_method(activation, name, values,
                                                                avm1::ExecutionReason::Special);
                                  });
}

// Calls the sender's onStatus with one info object, on which the script reads the outcome as
// info.level, either "status" or "error".
base::Result<void, std::string> avm1_status_on_root(UpdateContext& context, avm1::Object sender,
                                                    std::string_view level) {
  return avm1::call_on_root_movie(
      context, kLogTarget, "[LocalConnection onStatus]", kNoRootCallback,
      [&](avm1::Activation& activation, avm1::Environment& env) -> avm1::Result<avm1::Value> {
        // An error while the info object is being built leaves the callback before onStatus is
        // called.
        const avm1::Object info = OSTREL_TRY(new_avm1_object(activation, env));
        OSTREL_TRY(info.set(activation, avm1::interned_name(activation, "level"),
                            avm1::Value(avm1::utf8_text(activation, level))));
        const avm1::Value args[] = {avm1::Value(info)};
        return sender.call_method(activation, avm1::interned_name(activation, "onStatus"), args,
                                  avm1::ExecutionReason::Special);
      });
}

}  // namespace kestrune::local_connection
