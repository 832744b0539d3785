// Natives of flash.media::SoundChannel: one play of a sound, its position,
// peaks and transform, and its stop; what script asks of a channel whose
// play still waits is kept until the instance starts.
#include "core/audio/audio_manager.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/media.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/sound_object.hpp"

namespace kestrune::avm2::globals::flash::media::sound_channel {

namespace {

std::optional<SoundChannelObject> self(Value receiver) { return SoundChannelObject::from(receiver); }

// Shared by both peak getters; the backend returns the pair as left, then right. The result is
// undefined while the play still waits for an instance, and also when the backend has no peak for
// it.
Result<Value> peak(Context& cx, Value receiver, bool left) {
  const auto channel = self(receiver);
  const auto instance = channel ? channel->instance() : std::nullopt;
  if (!instance || !cx.player) return Value();
  const auto peaks = cx.player->audio().sound_peak(*instance);
  if (!peaks) return Value();
  return Value(static_cast<double>(left ? peaks->first : peaks->second));
}

}  // namespace

Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(SoundChannelObject::make(cx, class_object));
}

// Asks the backend for the live position and keeps a copy in the channel. When the backend no
// longer knows the instance, the last stored position is returned, so the value doesn't drop back
// to 0 once the sound is over.
Result<Value> get_position(Context& cx, Value receiver, std::span<const Value>) {
  const auto channel = self(receiver);
  if (!channel) return Value();
  const auto instance = channel->instance();
  if (instance && cx.player) {
    if (const auto position = cx.player->audio().sound_position(*instance))
      (*channel)->state().borrow_mut(cx.mc, channel->ptr)->last_position_ms = *position;
  }
  // The mutable borrow above ended with its own statement, so the state can be borrowed again
  // here.
  return Value((*channel)->state().borrow()->last_position_ms);
}

Result<Value> get_left_peak(Context& cx, Value receiver, std::span<const Value>) { return peak(cx, receiver, true); }

Result<Value> get_right_peak(Context& cx, Value receiver, std::span<const Value>) { return peak(cx, receiver, false); }

Result<Value> get_sound_transform(Context& cx, Value receiver, std::span<const Value>) {
  const auto channel = self(receiver);
  if (!channel) return Value();
  // Works on a copy of the state, so no borrow is still held when sound_transform_to_avm2 runs the
  // script class's constructor below.
  const SoundChannelState state = *(*channel)->state().borrow();
  SoundTransform transform;
  // A started instance takes priority over a pending transform. If the manager has no entry for
  // it, script gets the default transform. Before the start, script reads back whatever it last
  // set.
  if (state.instance) {
    const SoundInstance* entry = cx.player ? cx.player->audio_manager().entry(*state.instance) : nullptr;
    if (entry) transform = entry->transform;
  } else if (state.pending_transform) {
    transform = *state.pending_transform;
  }
  return sound_transform_to_avm2(cx, transform);
}

// Where the transform goes depends on whether the play has started: into the channel's state while
// it waits, or straight into the audio manager's entry once there is an instance.
Result<Value> set_sound_transform(Context& cx, Value receiver, std::span<const Value> args) {
  const auto channel = self(receiver);
  if (!channel) return Value();
  const auto object = arg(args, 0).object();
  if (!object) {
    const error_messages::ErrorArg name[] = {std::string_view("soundChannel")};
    return std::unexpected(error::make_error_with(cx, ErrorId::NullParameter, name));
  }
  // Copied by value, so script has to assign the object again for later edits to take effect.
  const SoundTransform transform = sound_transform_from_avm2(*object);
  const auto instance = channel->instance();
  if (!instance) {
    (*channel)->state().borrow_mut(cx.mc, channel->ptr)->pending_transform = transform;
    return Value();
  }
  if (!cx.player) return Value();
  AudioManager& manager = cx.player->audio_manager();
  // The entry may already be gone, for instance after stop has removed it; the assignment then has
  // no effect and raises no error.
  if (SoundInstance* entry = manager.entry(*instance)) entry->transform = transform;
  // Tells the manager that transforms have changed, as SoundMixer's setter does.
  manager.transforms_changed = true;
  return Value();
}

// Stopping a play that still waits only leaves a mark in the channel's state, since there is no
// instance to stop yet.
Result<Value> stop(Context& cx, Value receiver, std::span<const Value>) {
  const auto channel = self(receiver);
  if (!channel) return Value();
  const auto instance = channel->instance();
  if (!instance) {
    (*channel)->state().borrow_mut(cx.mc, channel->ptr)->pending_stop = true;
    return Value();
  }
  if (!cx.player) return Value();
  AudioManager& manager = cx.player->audio_manager();
  // An instance the manager doesn't list needs no work, so calling stop twice is harmless.
  // Otherwise both sides are updated: the backend ends the sound and the manager drops its entry,
  // so the two stay in step.
  if (const auto index = manager.find(*instance)) {
    cx.player->audio().stop_sound(*instance);
    manager.remove_at(*index);
  }
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::media::sound_channel
