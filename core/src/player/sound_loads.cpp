// The sound loads of both machines: their task, and what each sound hears
// once the body is in.
#include "core/player/sound_loads.hpp"

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/globals/sound.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm2/events.hpp"
#include "core/player/data_loads.hpp"
#include "core/player/body_load_task.hpp"
#include "core/player/wiring/avm2_context.hpp"

namespace kestrune::sound_loads {

namespace {

// The outcome of a dispatch does not concern the load.
void send(avm2::Context& cx, avm2::SoundObject sound, std::optional<avm2::EventObject> event) {
  if (event) (void)avm2::events::dispatch_event(cx, sound, *event);
}

// Shared by both ways an AVM2 sound load fails, a failed fetch and a body the audio backend
// refuses, so a script hears the same event for either.
void send_io_error(avm2::Context& cx, avm2::SoundObject sound) {
  send(cx, sound,
       avm2::EventObject::io_error_event(cx, AvmString::new_static(cx.mc, "Error #2032: Stream Error"), 2032));
}

}  // namespace

// The sound's own cell is the target of the load, and the callback wraps it as an Object again on
// delivery. The streaming flag is captured by value because the callback can run after this call
// has returned.
loader::LoaderTask spawn_sound_loader(UpdateContext& context, avm1::Object sound, Request request, bool streaming) {
  using Record = gc::CellObject<avm1::ObjectData>;
  return spawn_body_load(
      context, sound.cell().as_gc(), std::move(request), data_loads::kDataLoadPurpose,
      [streaming](UpdateContext& update, gc::Gc<Record> target, const loader::CollectResult& result) {
        return deliver_avm1(update, avm1::Object(target), streaming, result);
      });
}

loader::LoaderTask spawn_avm2_sound_loader(UpdateContext& context, avm2::SoundObject sound, Request request) {
  return spawn_body_load(
      context, sound.ptr, std::move(request), data_loads::kDataLoadPurpose,
      [](UpdateContext& update, gc::Gc<avm2::SoundObjectData> target, const loader::CollectResult& result) {
        return deliver_avm2(update, avm2::SoundObject(target), result);
      });
}

// load_completed is called in every case. A failed fetch passes no handle and an empty body; a
// body that register_mp3 refuses passes no handle but keeps its bytes. The task fails only when
// load_completed itself reports an error.
loader::TaskResult deliver_avm1(UpdateContext& context, avm1::Object sound, bool streaming,
                                const loader::CollectResult& result) {
  return data_loads::in_level_activation(context, "[Loader]", [&](avm1::Activation& activation) -> loader::TaskResult {
    std::optional<SoundHandle> registered;
    std::span<const std::uint8_t> body;
    if (result) {
      body = result->body;
      if (auto handle = context.audio.register_mp3(body)) registered = *handle;
    }
    auto done = avm1::globals::sound::load_completed(activation, sound, registered, body, streaming);
    if (!done) return std::unexpected(loader::Error::avm1_error(done.error().message()));
    return {};
  });
}

loader::TaskResult deliver_avm2(UpdateContext& context, avm2::SoundObject sound, const loader::CollectResult& result) {
  // A sound that is already loaded keeps what it has and hears no events from this load.
  if (sound->load_state() == avm2::SoundLoadState::Loaded) return {};
  avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
  // A failed fetch is logged and told to the script here, so the task still counts as successful;
  // a refused body below returns an error instead.
  if (!result) {
    base::log::error(loader::kLogTarget, "Error during AVM2 sound load of {}: {}", result.error().url,
                     result.error().error.text());
    send_io_error(cx, sound);
    return {};
  }
  const Bytes& body = result->body;
  auto registered = context.audio.register_mp3(body);
  if (!registered) {
    // Without this the script would wait for ever on a sound that stays
    // loading; it hears what a failed fetch tells it.
    send_io_error(cx, sound);
    return std::unexpected(loader::Error::invalid_sound(registered.error().message));
  }
  // The sound is set before "open" goes out, so listeners already find it in place.
  sound.set_sound(cx, *registered);
  send(cx, sound, avm2::EventObject::bare_default_event(cx, "open"));
  // The whole body is in by now, so loaded and total are equal: 5,000 bytes are reported as 5,000
  // of 5,000.
  const double n = static_cast<double>(body.size());
  send(cx, sound, avm2::EventObject::progress_event(cx, "progress", n, n));
  // The tags are read before "complete", so its listeners run after that step.
  sound.read_id3(cx, body);
  send(cx, sound, avm2::EventObject::bare_default_event(cx, "complete"));
  return {};
}

}  // namespace kestrune::sound_loads
