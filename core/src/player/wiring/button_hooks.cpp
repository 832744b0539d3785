#include "core/player/wiring/button_hooks.hpp"

#include <algorithm>

#include "core/avm1/globals/audio_manager.hpp"
#include "core/avm1/runtime.hpp"
#include "core/display_object/avm1_button.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/engine_hooks.hpp"
#include "core/player/focus_tracker.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm1_context.hpp"

namespace kestrune::player {

namespace {

// By the sound info's event: Event starts the sound, Start only when no
// instance of it plays, Stop ends every instance.
void start_sound_by_id(DisplayContext& display, DisplayObject object, const swf::StartSound& start) {
  if (!display.update) return;
  UpdateContext& update = *display.update;
  const MovieLibrary* library = update.library.library_for_movie(object.get().movie);
  const Character* character = library ? library->character_by_id(start.id) : nullptr;
  if (!character || character->tag != CharacterTag::Sound || !character->sound_handle) return;
  const SoundHandle sound = *character->sound_handle;
  avm1::AudioManager& manager = update.avm1.audio_manager();
  const auto is_this_sound = [&](const avm1::PlayingSound& playing) { return playing.sound == sound; };
  switch (start.sound_info.event) {
    case swf::SoundEvent::Stop: {
      std::vector<SoundInstanceHandle> instances;
      for (const avm1::PlayingSound& playing : manager.playing)
        if (is_this_sound(playing)) instances.push_back(playing.instance);
      for (const SoundInstanceHandle instance : instances) avm1::audio::stop_instance(manager, update.audio, instance);
      return;
    }
    case swf::SoundEvent::Start:
      if (std::ranges::any_of(manager.playing, is_this_sound)) return;
      break;
    case swf::SoundEvent::Event: break;
  }
  avm1::PlayerContext player(update);
  avm1::SystemHost* system = player.get().player.system();
  if (!system) return;
  avm1::audio::start_sound(manager, player.host(), *system, sound, start.sound_info, std::nullopt, avm1::handle_of(object),
                           std::nullopt);
}

}  // namespace

void install_button_hooks(EngineHooks& hooks) {
  if (!hooks.display.handle_button_clip_event) {
    hooks.display.handle_button_clip_event = [](DisplayContext& display, InteractiveObject button,
                                                const ClipEvent& event) {
      const auto avm1 = Avm1Button::from(button.as_display_object());
      return avm1 && avm1->handle_clip_event(display, event);
    };
  }
  if (!hooks.display.start_sound) hooks.display.start_sound = start_sound_by_id;
}

}  // namespace kestrune::player
