/*
 * Connects display objects and the player's update to the audio manager. Sounds started from a
 * timeline are recorded with the clip's node as owner, and the parent links of kOwners later tell
 * which sounds belong to a clip's subtree. After a sweep of the playing sounds, positions are
 * written to AVM1 sound objects and completions are reported to AVM1 and AVM2 scripts. The
 * functions are reached as hooks, which install_player_hooks sets where none is present.
 */
#include "core/player/wiring/sound_hooks.hpp"

#include "core/audio/audio_manager.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/globals/sound.hpp"
#include "core/avm2/events.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/engine_hooks.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"

namespace kestrune::audio {

namespace {

const DisplayListSoundOwners kOwners;

// A sound character of the clip's movie, started, started once or stopped
// as its record says.
void start_timeline_sound(DisplayContext& ctx, DisplayObject clip, const swf::StartSound& start) {
  // The library and the audio manager are reached through the update context, so without one no
  // sound can start.
  UpdateContext* update = ctx.update;
  if (!update || !clip.get().movie) return;
  // Character ids count within one movie, so the id is looked up in the library of the clip's own
  // movie.
  const MovieLibrary* library = update->library.library_for_movie(clip.get().movie);
  const Character* character = library ? library->character_by_id(start.id) : nullptr;
  if (!character || character->tag != CharacterTag::Sound || !character->sound_handle) return;
  const SoundHandle sound = *character->sound_handle;
  AudioManager& manager = update->audio_manager;
  // With the sound already playing, Start does nothing, while Event starts another instance on top
  // of it.
  switch (start.sound_info.event) {
    case swf::SoundEvent::Stop: stop_sound(manager, update->audio, sound); return;
    case swf::SoundEvent::Start:
      if (is_playing(manager, sound)) return;
      break;
    case swf::SoundEvent::Event: break;
  }
  // The timeline keeps no handle of its event sounds: the list does.
  audio::start_sound(manager, update->audio, kOwners, sound, start.sound_info, std::nullopt, SoundOwner(clip.node),
                     std::nullopt);
}

// Unlike an event sound, a stream's handle is given back to the caller. None is returned when
// there is no update context.
std::optional<SoundInstanceHandle> start_timeline_stream(DisplayContext& ctx, DisplayObject clip,
                                                         std::uint16_t frame, SwfSlice data,
                                                         const swf::SoundStreamHead& head) {
  if (!ctx.update) return std::nullopt;
  return start_stream(ctx.update->audio_manager, ctx.update->audio, kOwners, SoundOwner(clip.node), frame,
                      std::move(data), head);
}

// Walks from the owner up through its parents. An object counts as within itself, and an owner
// whose chain ends without meeting the root is outside.
bool within(SoundOwner object, DisplayObject root) {
  for (std::optional<SoundOwner> at = object; at; at = kOwners.level(*at).parent)
    if (*at == SoundOwner(root.node)) return true;
  return false;
}

// Stops the clip's own stream, and with as_root also the sounds owned by the clip or by anything
// below it.
void stop_clip_sounds(DisplayContext& ctx, DisplayObject clip, bool as_root) {
  const auto movie_clip = MovieClip::from(clip);
  // The handle is taken out of the clip as it is read, so a second call finds none and does not
  // stop the same stream again.
  const auto stream = movie_clip ? std::exchange(movie_clip->data_mut(ctx.mc).audio_stream, std::nullopt)
                                 : std::nullopt;
  // Without an update context there is no manager to tell, so the stream is stopped at the backend
  // directly.
  if (!ctx.update) {
    if (stream && ctx.services) ctx.services->audio.stop_sound(*stream);
    return;
  }
  AudioManager& manager = ctx.update->audio_manager;
  AudioBackend& backend = ctx.update->audio;
  if (stream) stop_instance(manager, backend, *stream);
  if (!as_root) return;
  // Returning false drops the instance from the manager's list, so the backend has to be told
  // first. Sounds without an owner are kept.
  manager.retain([&](const SoundInstance& s) {
    if (!s.owner || !within(*s.owner, clip)) return true;
    backend.stop_sound(s.instance);
    return false;
  });
}

void dispatch_sound_complete(UpdateContext& context) {
  const SoundSweep sweep = sweep_finished(context.audio_manager, context.audio);
  const auto level0 = context.display_stage ? context.display_stage->get().children->child_at_depth(0) : std::nullopt;
  // AVM2 handlers run script as soon as they are dispatched, so the channels are gathered here and
  // served after the loop, when the positions of this sweep have all been written.
  std::vector<avm2::Object> completed;
  for (const SoundProgress& p : sweep.progress()) {
    if (p.avm1_object) {
      const avm1::Object sound = avm1::Object::from_handle(*p.avm1_object);
      // The position is updated at each sweep, not just at the end. A false result also means that
      // no completion is queued for the object.
      const bool is_sound = avm1::globals::sound::set_position(context.mc, sound, p.position_ms);
      // The queued call needs a clip to run on, and the object at depth 0 serves as that clip;
      // without one the AVM1 event is dropped.
      if (is_sound && p.finished && level0) {
        const AvmString name = context.strings.intern_static(context.mc, "onSoundComplete");
        context.action_queue.queue_action(avm1::handle_of(*level0), avm1::action_type::Method{sound, name, {}}, false);
      }
    }
    if (p.finished && p.avm2_channel) completed.push_back(avm2::Object::from_handle(*p.avm2_channel));
  }
  if (!completed.empty() && context.avm2.system_classes) {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    for (const avm2::Object channel : completed)
      avm2::events::dispatch_event(cx, channel, avm2::EventObject::bare_default_event(cx, "soundComplete"));
  }
  // Comes after the AVM2 handlers, so volume or pan changes they make are taken into account in
  // the same pass.
  update_sound_transforms(context.audio_manager, context.audio, kOwners);
}

double skew_seconds(UpdateContext& context, double accumulated_ms) {
  return stream_skew(context.audio_manager, context.audio, kOwners, accumulated_ms);
}

}  // namespace

// A hook that is already set is kept, so a host that wants its own must set it before this call;
// calling twice changes nothing.
void install_player_hooks(EngineHooks& hooks) {
  if (!hooks.display.start_sound) hooks.display.start_sound = start_timeline_sound;
  if (!hooks.display.start_stream) hooks.display.start_stream = start_timeline_stream;
  if (!hooks.display.stop_sounds) hooks.display.stop_sounds = stop_clip_sounds;
  if (!hooks.dispatch_sound_complete) hooks.dispatch_sound_complete = dispatch_sound_complete;
  if (!hooks.stream_skew_seconds) hooks.stream_skew_seconds = skew_seconds;
}

}  // namespace kestrune::audio
