// Remoting: the sending task, the routing of an answer to its responders,
// the report of a failed call, and the AVM1 callbacks of connections.
#include <charconv>
#include <memory>

#include "as3_builtins/slots.hpp"
#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm2/amf/conversion.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/uncaught.hpp"
#include "core/loader/collect_response.hpp"
#include "core/net_connection/net_connections.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/player/wiring/avm1_root_call.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "net_connection/remoting_task.hpp"

namespace kestrune {

namespace {

// The purpose a remoting post is fetched for.
constexpr std::uint8_t kRemotingPurpose = 2;

// Lives through three stages driven by poll: not started while collect is empty, waiting while
// collect has no result, and finished once a TaskResult is returned. The responders are held as
// rooted handles, because script objects must survive from the call until the answer is routed.
struct RemotingTask {
  PlayerHandle player;  // declared first: released after the responders' roots
  std::string url;
  SlotKey handle;
  std::vector<std::uint8_t> body;
  std::vector<std::optional<ResponderHandle>> responders;
  std::optional<loader::Future<loader::CollectResult>> collect;

  // Returns nullopt while the answer is outstanding and a TaskResult when the call is over. A
  // failed fetch also ends with an empty TaskResult, since the failure has already been reported
  // through the connection and is not passed on as a task error.
  std::optional<loader::TaskResult> poll() {
    // The fetch starts on the first poll, not when the task is created. The body is moved into the
    // request here, so this branch can run only once; the filled collect guarantees that.
    if (!collect) {
      Request request{url, NavigationMethod::Post, std::pair(std::move(body), std::string("application/x-amf")), {}};
      // This lock ends with the block, so the player is unlocked while the response is polled
      // below and is locked again only once there is a result to deliver.
      auto locked = lock_player_or_die(*player);
      collect = loader::collect_response(locked->fetch(std::move(request), kRemotingPurpose));
    }
    std::optional<loader::CollectResult> collected = collect->poll();
    if (!collected) return std::nullopt;
    auto locked = lock_player_or_die(*player);
    if (!*collected) {
      const FetchFailure& failure = collected->error();
      // The update runs script with the player locked. The connection is passed as a key and not
      // as a pointer, since it may have been closed while the request was under way.
      locked->apply_update([&](UpdateContext& context) {
        net_connection::report_call_failure(context, failure.url, failure.error.debug(), handle);
      });
      return loader::TaskResult{};
    }
    // An answer that is not a remoting packet ends the call silently.
    auto reply = kestrune::amf::read_packet((*collected)->body);
    if (!reply) return loader::TaskResult{};
    locked->apply_update([&](UpdateContext& context) { net_connection::handle_reply(context, *reply, responders); });
    return loader::TaskResult{};
  }
};

// Runs `body` in an activation on the root movie named `name`.
template <class F>
base::Result<void, std::string> on_root(UpdateContext& context, std::string_view name, std::string_view missing, F&& body) {
  return avm1::call_on_root_movie(context, net_connection::kLogTarget, name, missing, std::forward<F>(body));
}

AvmString name_of(avm1::Activation& activation, std::string_view ascii) { return avm1::interned_name(activation, ascii); }
AvmString text_of(avm1::Activation& activation, std::string_view utf8) { return avm1::utf8_text(activation, utf8); }

constexpr std::string_view kNoRootCallback = "Ignored NetConnection callback as there's no root movie";

// Primitives only: objects come with the AVM1 conversion of AMF values.
avm1::Value to_avm1(avm1::Activation& activation, const kestrune::amf::ValueRef& node) {
  return avm1::amf_primitive_to_avm1(activation, node);
}

}  // namespace

void spawn_remoting_call(UpdateContext& context, RemotingCall call) {
  auto body = kestrune::amf::write_packet(call.packet);
  if (!body) {
    // Nothing that cannot be written whole may leave.
    net_connection::report_call_failure(context, call.url, body.error().message, call.handle);
    return;
  }
  // The move of the URL comes after the serialisation check because the failure report above still
  // needs it. The empty last member makes the first poll start the fetch.
  auto task = std::make_unique<RemotingTask>(RemotingTask{context.player_handle(), std::move(call.url), call.handle,
                                                          std::move(*body), std::move(call.responders), std::nullopt});
  // The task sits behind a unique_ptr, which lets the non-mutable lambda call the non-const poll
  // and keeps the state at one address when the lambda is moved.
  context.navigator.spawn_future(loader::LoaderTask([task = std::move(task)] { return task->poll(); }));
}

namespace net_connection {

// Splits a reply target of the form /number/onResult or /number/onStatus into the number and the
// callback to run. Other shapes give nullopt, as do a missing number, trailing characters after
// the digits and a value too large for 64 bits. Zero is parsed normally here and is rejected by
// handle_reply.
std::optional<std::pair<std::uint64_t, ResponderCallback>> parse_reply_target(std::string_view target) {
  constexpr std::string_view kResult = "/onResult";
  constexpr std::string_view kStatus = "/onStatus";
  // Both suffixes are 9 characters long, so a longer target is needed to hold anything else. This
  // also keeps the length computed for the digits from wrapping below zero.
  if (!target.starts_with('/') || target.size() <= 9) return std::nullopt;
  ResponderCallback callback;
  if (target.ends_with(kResult)) {
    callback = ResponderCallback::Result;
  } else if (target.ends_with(kStatus)) {
    callback = ResponderCallback::Status;
  } else {
    return std::nullopt;
  }
  // The length of kResult serves for both suffixes because they are equally long. For
  // "/12/onStatus" the size is 12, so 12 - 1 - 9 = 2 characters are taken from index 1, giving
  // "12".
  std::string_view digits = target.substr(1, target.size() - 1 - kResult.size());
  // from_chars does not accept a plus sign, so one is dropped first: "+3" reads as 3, while "++3"
  // is still refused.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // Comparing end with the end of the digits refuses partly numeric text such as "1x", which
  // from_chars alone would read as 1.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return std::pair(n, callback);
}

// Matches the messages of an answer to responders by the number in their target, not by their
// order in the packet. An unusable target skips that message alone, and the rest are still
// delivered.
void handle_reply(UpdateContext& context, const kestrune::amf::RemotingPacket& reply,
                  const std::vector<std::optional<ResponderHandle>>& responders) {
  for (const kestrune::amf::RemotingMessage& message : reply.messages) {
    const auto target = parse_reply_target(message.target_uri);
    // Numbers count from 1: "/2/onResult" selects responders[1]. Zero must be refused before the
    // subtraction below, which would otherwise wrap to a huge index.
    if (!target || target->first == 0 || target->first > responders.size()) continue;
    const auto& responder = responders[target->first - 1];
    // An empty entry belongs to a call made without a responder, so its answer is dropped.
    if (!responder) continue;
    run_responder(context, *responder, target->second, message.contents);
  }
}

// Delivers one message to the responder of whichever engine made the call. Script errors stop
// here: an AVM1 failure is logged and an AVM2 one goes to the uncaught error handling, so
// handle_reply can continue with the next message.
void run_responder(UpdateContext& context, const ResponderHandle& responder, ResponderCallback callback,
                   const kestrune::amf::ValueRef& message) {
  using Avm1Root = gc::DynamicRoot<gc::CellObject<avm1::ObjectData>>;
  if (const auto* root1 = std::get_if<Avm1Root>(&responder.root)) {
    const avm1::Object object(gc::GcCell<avm1::ObjectData>(context.dynamic_roots.fetch(context.mc, *root1)));
    auto called = avm1_response_on_root(context, object, callback == ResponderCallback::Status, message);
    if (!called)
      base::log::error(net_connection::kLogTarget, "Unhandled error sending {} callback: {}", responder_callback_text(callback),
                       called.error());
    return;
  }
  const auto& root2 = std::get<gc::DynamicRoot<avm2::ObjectBase>>(responder.root);
  const avm2::Object object(avm2::ObjectKind::ResponderObject, context.dynamic_roots.fetch(context.mc, root2));
  namespace slots = as3_builtins::slots::flash::net::responder;
  const avm2::Value function =
      object->get_slot(callback == ResponderCallback::Status ? slots::_status : slots::_result);
  // A slot that holds no object has no function to call, and the answer is dropped before the
  // message is converted.
  if (!function.is_object()) return;
  avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
  avm2::amf::ReadTable table;
  // A null message becomes a default-constructed value, so the callback still receives exactly one
  // argument.
  auto argument = message ? avm2::amf::deserialize_value(cx, *message, table) : avm2::Result<avm2::Value>();
  if (argument) {
    const avm2::Value args[] = {*argument};
    auto called = function.call(avm2::Value(object), args, cx);
    if (called) return;
    // The error of the call takes the place of the argument, so that failed conversion and failed
    // callback share the one report below.
    argument = std::unexpected(std::move(called).error());
  }
  avm2::uncaught_error(cx, argument.error(), "Error running AVM2 NetConnection callback");
}

// Logs the failure in any case, then tells the connection's owner if the connection still exists.
// An AVM2 owner gets a net status event, an AVM1 owner an onStatus call without arguments. Both
// the sending task and a packet that could not be serialised end up here.
void report_call_failure(UpdateContext& context, std::string_view url, std::string_view error, SlotKey handle) {
  base::log::error(net_connection::kLogTarget, "Couldn't submit AMF Packet to {}: {}", url, error);
  const NetConnection* connection = context.net_connections.get(handle);
  if (!connection) return;
  if (const auto* owner = std::get_if<avm2::Object>(&connection->owner)) {
    // The owner is copied out of the store's entry before script runs, so the dispatch does not
    // depend on the connection pointer staying valid.
    const avm2::Object target = *owner;
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    const std::string details(url);
    const avm2::NetStatusPair info[] = {{"code", "NetConnection.Call.Failed"},
                                        {"level", "error"},
                                        {"details", details},
                                        {"description", "HTTP: Failed"}};
    if (auto event = avm2::EventObject::net_status_event(cx, info)) avm2::events::dispatch_event(cx, target, *event);
    return;
  }
  const avm1::Object owner1 = std::get<avm1::Object>(connection->owner);
  if (auto called = avm1_connect_status_on_root(context, owner1); !called)
    base::log::error(net_connection::kLogTarget, "Unhandled error sending connection callback: {}", called.error());
}

// Calls onStatus or onResult on the responder with the converted message as the single argument. A
// missing root movie or a script error comes back as text for the caller to log.
base::Result<void, std::string> avm1_response_on_root(UpdateContext& context, avm1::Object responder, bool status,
                                                      const kestrune::amf::ValueRef& message) {
  return on_root(context, "[NetConnection response]", "Ignored NetConnection response as there's no root movie",
                 [&](avm1::Activation& activation, avm1::Environment&) {
                   const avm1::Value args[] = {to_avm1(activation, message)};
                   return responder.call_method(activation, name_of(activation, status ? "onStatus" : "onResult"), args,
                                                avm1::ExecutionReason::Special);
                 });
}

// Calls the connection's onStatus with a fresh object holding the given code and the level
// "status", whatever the code is. If setting either property fails, the error is returned and
// onStatus is not called.
base::Result<void, std::string> avm1_connect_call_on_root(UpdateContext& context, avm1::Object connection,
                                                          std::string_view code) {
  return on_root(context, "[NetConnection connect]", kNoRootCallback,
                 [&](avm1::Activation& activation, avm1::Environment& env) -> avm1::Result<avm1::Value> {
                   const avm1::Object info = avm1::Object::make(activation.strings(), avm1::Value(env.prototypes.object));
                   OSTREL_TRY(info.set(activation, name_of(activation, "code"), avm1::Value(text_of(activation, code))));
                   OSTREL_TRY(info.set(activation, name_of(activation, "level"), avm1::Value(text_of(activation, "status"))));
                   const avm1::Value args[] = {avm1::Value(info)};
                   return connection.call_method(activation, name_of(activation, "onStatus"), args,
                                                 avm1::ExecutionReason::Special);
                 });
}

// Unlike the connect call above, this passes no information object; report_call_failure uses it to
// signal a failed call to an AVM1 owner.
base::Result<void, std::string> avm1_connect_status_on_root(UpdateContext& context, avm1::Object connection) {
  return on_root(context, "[NetConnection connect]", kNoRootCallback,
                 [&](avm1::Activation& activation, avm1::Environment&) {
                   return connection.call_method(activation, name_of(activation, "onStatus"), {},
                                                 avm1::ExecutionReason::Special);
                 });
}

}  // namespace net_connection

}  // namespace kestrune
