/*
 * Reports the stages of a movie load by calling broadcastMessage on a loader object, with the
 * event's name, the target's object and the event's own values as arguments. event_args builds
 * that list for both ways of calling. Start, progress, complete and error go through broadcast,
 * which runs the method at once on the caller's clip. The init event is put on the action queue as
 * the same method call, so it runs when the queue reaches it.
 */
#include "core/player/wiring/movie_clip_loader_events.hpp"

#include <vector>

#include "core/avm1/action_queue.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/avm1/runtime.hpp"

namespace kestrune::avm1::movie_clip_loader_events {

namespace {

constexpr std::string_view kBroadcastMessage = "broadcastMessage";

// The event's name and the target's object, then the event's own arguments.
std::vector<Value> event_args(Context& cx, std::string_view event, DisplayObject target,
                              std::initializer_list<Value> rest) {
  std::vector<Value> args;
  args.reserve(2 + rest.size());
  args.push_back(Value(AvmString::new_static(cx.mc, event)));
  // A target without an AVM1 object still fills its place with a default value, so the event's own
  // arguments keep their positions: with 10 of 40 bytes loaded the list is name, object, 10, 40.
  const auto object = cx.display.avm1_object(handle_of(target));
  args.push_back(object ? Value(*object) : Value());
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

void broadcast(UpdateContext& update, const Broadcaster& broadcaster, std::string_view event, DisplayObject target,
               std::initializer_list<Value> rest) {
  // cx is a reference obtained from player, so player must stay in scope until the call is done.
  PlayerContext player(update);
  Context& cx = player.get();
  const std::vector<Value> args = event_args(cx, event, target, rest);
  run_stack_frame_for_method(cx, handle_of(broadcaster.caller_clip), broadcaster.loader,
                             AvmString::new_static(cx.mc, kBroadcastMessage), args);
}

}  // namespace

void load_start(UpdateContext& context, const Broadcaster& broadcaster, DisplayObject target) {
  broadcast(context, broadcaster, "onLoadStart", target, {});
}

void load_progress(UpdateContext& context, const Broadcaster& broadcaster, DisplayObject target, std::uint64_t loaded,
                   std::uint64_t total) {
  // Script numbers are doubles, which hold byte counts exactly up to 2^53.
  broadcast(context, broadcaster, "onLoadProgress", target,
            {Value(static_cast<double>(loaded)), Value(static_cast<double>(total))});
}

void load_complete(UpdateContext& context, const Broadcaster& broadcaster, DisplayObject target,
                   std::uint16_t http_status) {
  broadcast(context, broadcaster, "onLoadComplete", target, {Value(static_cast<double>(http_status))});
}

void queue_load_init(UpdateContext& context, const Broadcaster& broadcaster, DisplayObject target) {
  PlayerContext player(context);
  Context& cx = player.get();
  // The target's object is looked up now, when the action is queued, and not when it runs.
  std::vector<Value> args = event_args(cx, "onLoadInit", target, {});
  context.action_queue.queue_action(
      handle_of(broadcaster.caller_clip),
      action_type::Method{broadcaster.loader, AvmString::new_static(cx.mc, kBroadcastMessage), std::move(args)}, false);
}

void load_error(UpdateContext& context, const Broadcaster& broadcaster, DisplayObject target) {
  broadcast(context, broadcaster, "onLoadError", target,
            {Value(AvmString::new_static(context.mc, kLoadNeverCompleted))});
}

}  // namespace kestrune::avm1::movie_clip_loader_events
