/*
 * Lets net streams act on the player and on scripts. A StreamContext is built from the update
 * context for each piece of work, either a tick from the player or a step of a running download
 * that comes in through PlayerDownloadLink. UpdateStreamHost carries status reports and script
 * data to the stream's script object, choosing AVM2 or AVM1 by the handle that object holds. AVM1
 * calls run in an activation on the clip at depth 0, set up by on_root, and are skipped when there
 * is no such clip.
 */
#include "core/player/wiring/stream_host.hpp"

#include <memory>

#include "base/log.hpp"
#include "core/audio/sound_owners.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/flv/conversion.hpp"
#include "core/avm2/object_handle.hpp"
#include "core/player/data_loads.hpp"
#include "core/player/player.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/player/wiring/flv_values.hpp"
#include "core/streams/stream_manager.hpp"

namespace kestrune::streams_player {

namespace {

const DisplayListSoundOwners kSoundOwners;

// Holds the player and the stream for as long as the download runs.
class PlayerDownloadLink final : public DownloadLink {
public:
  // A download outlasts the update that began it, so the stream is stashed as a garbage collection
  // root instead of being kept as a plain handle.
  PlayerDownloadLink(UpdateContext& update, NetStreamHandle stream)
      : player_(update.player_handle()), stream_(update.dynamic_roots.stash(update.mc, stream)) {}

  // The lock is held just long enough to create the future, not while the response is awaited.
  FetchFuture fetch(Request request) override {
    auto locked = lock_player_or_die(*player_);
    return locked->fetch(std::move(request), data_loads::kDataLoadPurpose);
  }
  // Runs one step of the download inside a player update. The stream handle is fetched from its
  // root each time and is meant for that step alone, as is the context.
  void update(const std::function<void(StreamContext&, NetStreamHandle)>& step) override {
    auto locked = lock_player_or_die(*player_);
    locked->apply_update([&](UpdateContext& update) {
      const NetStreamHandle stream = update.dynamic_roots.fetch(update.mc, stream_);
      with_stream_context(update, [&](StreamContext& context) { step(context, stream); });
    });
  }

private:
  PlayerHandle player_;                 // declared first: released after the root
  gc::DynamicRoot<NetStream> stream_;
};

// The stage's child at depth 0, the base clip of host-side AVM1 work.
std::optional<avm1::DisplayHandle> root_clip(UpdateContext& update) {
  // Gives none before the stage has a child list or when nothing stands at depth 0. The child's
  // kind is not checked.
  if (!update.display_stage || !update.display_stage->get().children) return std::nullopt;
  const auto root = update.display_stage->get().children->child_at_depth(0);
  if (!root) return std::nullopt;
  return avm1::DisplayHandle{gc::Gc<gc::Object>(root->node)};
}

AvmString name_of(avm1::Activation& activation, std::string_view utf8) {
  StringContext& strings = activation.strings();
  // Interned, so that equal names share one string.
  return strings.interner.intern(strings.mc, AvmString::new_utf8(strings.mc, utf8));
}

// Runs `body(activation, environment)` in an activation named `name` on the
// root clip, with the environment of the root's SWF version. Without a root
// clip there is no one to tell, and nothing runs.
template <class F>
void on_root(UpdateContext& update, std::string_view name, F&& body) {
  const auto clip = root_clip(update);
  if (!clip) return;
  // The activation works on cx, which comes from player, so player is declared first and destroyed
  // last.
  avm1::PlayerContext player(update);
  avm1::Context& cx = player.get();
  const std::uint8_t version = cx.display.swf_version(*clip);
  avm1::Activation activation = avm1::clip_activation(cx, name, *clip, version);
  body(activation, cx.avm1.environment(version));
}

}  // namespace

// Turns the pairs into a net status event for AVM2, or into an info object passed to onStatus for
// AVM1. A pair of level and status thus becomes info.level == "status". A stream with neither kind
// of script object is passed over.
void UpdateStreamHost::deliver_status(StreamContext&, NetStreamHandle stream, std::span<const StatusPair> pairs) {
  if (const auto* object2 = std::get_if<Avm2ObjectHandle>(&stream->script_object)) {
    avm2::Context cx = avm2::player_context(update_, update_.avm2.stage_domain);
    std::vector<avm2::NetStatusPair> info;
    for (const StatusPair& pair : pairs) info.push_back({pair.key, pair.value});
    // If the event object cannot be built, the report is dropped without a message.
    if (auto event = avm2::EventObject::net_status_event(cx, info))
      avm2::events::dispatch_event(cx, avm2::Object::from_handle(*object2), *event);
    return;
  }
  const auto* object1 = std::get_if<Avm1ObjectHandle>(&stream->script_object);
  if (!object1) return;
  on_root(update_, "[NetStream Status Event]", [&](avm1::Activation& activation, avm1::Environment& env) {
    // The info object gets the Object prototype of the root's environment, so scripts can use it
    // like one they made themselves.
    const avm1::Object info = avm1::Object::make(activation.strings(), avm1::Value(env.prototypes.object));
    for (const StatusPair& pair : pairs) {
      // A setter script put on Object.prototype can fail a set: the report
      // goes on without that pair.
      const auto set = info.set(activation, name_of(activation, pair.key),
                                avm1::Value(AvmString::new_utf8(activation.strings().mc, pair.value)));
      if (!set) base::log::error(net_stream::kLogTarget, "Could not set {} of a NetStream status: {}", pair.key,
                                 set.error().message());
    }
    const avm1::Value args[] = {avm1::Value(info)};
    const auto called = avm1::Object::from_handle(*object1).call_method(
        activation, name_of(activation, "onStatus"), args, avm1::ExecutionReason::Special);
    // An error thrown by the script's handler is logged and goes no further, so the stream's work
    // continues.
    if (!called)
      base::log::error(net_stream::kLogTarget, "Got error when dispatching AVM1 onStatus event from NetStream: {}",
                       called.error().message());
  });
}

// Calls a method named after the data, with the decoded value as its one argument. In AVM2 the
// receiver is the stream's client object, in AVM1 the stream's own script object.
void UpdateStreamHost::deliver_script_data(StreamContext&, NetStreamHandle stream, std::string_view name,
                                           const flv::Value& value) {
  if (std::holds_alternative<Avm2ObjectHandle>(stream->script_object)) {
    // Without a client nobody receives the data, and the AVM1 path is not tried instead.
    if (!stream->avm2_client) return;
    avm2::Context cx = avm2::player_context(update_, update_.avm2.stage_domain);
    const avm2::Value args[] = {avm2::flv::flv_value_to_avm2(value, cx)};
    // The name from the stream is used as a public property: data called onMetaData calls
    // client.onMetaData(value).
    const AvmString method = cx.interner.intern(cx.mc, AvmString::new_utf8(cx.mc, name));
    const auto called =
        avm2::Value(avm2::Object::from_handle(*stream->avm2_client)).call_property(cx.public_name(method), args, cx);
    // Errors of a client's handler are not reported.
    if (!called) return;
    return;
  }
  const auto* object1 = std::get_if<Avm1ObjectHandle>(&stream->script_object);
  if (!object1) return;
  // The name shows the handler being run, for example "[FLV onMetaData]".
  const std::string activation_name = fmt::format("[FLV {}]", name);
  on_root(update_, activation_name, [&](avm1::Activation& activation, avm1::Environment&) {
    const avm1::Value args[] = {flv_value_to_avm1(activation, value)};
    const auto called = avm1::Object::from_handle(*object1).call_method(activation, name_of(activation, name), args,
                                                                         avm1::ExecutionReason::Special);
    if (!called)
      base::log::error(net_stream::kLogTarget,
                       "Got error when dispatching AVM1 {} script data handler from NetStream: {}", name,
                       called.error().message());
  });
}

// The link takes a player handle and a root from the update context and keeps no reference to this
// host, so it can live on after the update ends.
std::unique_ptr<DownloadLink> UpdateStreamHost::download_link(StreamContext&, NetStreamHandle stream) {
  return std::make_unique<PlayerDownloadLink>(update_, stream);
}

// The result refers to the host and to parts of the update context, and its root URL is a view
// into the root movie's string, so it must not outlive them. Without a root movie the URL is
// empty.
StreamContext stream_context(UpdateContext& update, UpdateStreamHost& host) {
  const std::string_view root_url = update.root_movie ? std::string_view(update.root_movie->url) : std::string_view();
  return StreamContext{update.mc,    update.stream_manager, update.audio, update.audio_manager, kSoundOwners,
                       update.video, update.navigator,      update.ui,    root_url,             update.redraw_needed,
                       host};
}

void install_hooks(EngineHooks& hooks) {
  // A tick hook set earlier is kept.
  if (!hooks.stream_manager_tick) {
    hooks.stream_manager_tick = [](UpdateContext& update, double dt_ms) {
      with_stream_context(update, [&](StreamContext& context) { StreamManager::tick(context, dt_ms); });
    };
  }
}

}  // namespace kestrune::streams_player
