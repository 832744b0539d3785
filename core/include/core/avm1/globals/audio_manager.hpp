#pragma once
// The sounds the player is playing: at most 32 instances, each with its owner
// display object, the Sound object that started it and its own transform,
// and the player's global sound transform. Kept with the AVM1 state, so it
// lasts from one update to the next and its objects are traced.
#include <cstddef>
#include <optional>
#include <vector>

#include "core/avm1/display_host.hpp"
#include "core/avm1/object.hpp"
#include "core/runtime/backend/audio.hpp"

namespace kestrune::avm1 {

class SystemHost;

struct PlayingSound {
  SoundInstanceHandle instance;
  SoundHandle sound;
  std::optional<DisplayHandle> owner;
  std::optional<Object> avm1_object;
  SoundTransform transform;

  void trace(gc::Tracer& tracer) const {
    tracer.trace(owner);
    tracer.trace(avm1_object);
  }
};

struct AudioManager {
  static constexpr std::size_t kMaxSounds = 32;
  std::vector<PlayingSound> playing;
  SoundTransform global_transform;
  // Raised whenever a transform is stored; the player then reapplies the
  // effective transforms of the playing sounds.
  bool transforms_changed = false;

  void trace(gc::Tracer& tracer) const { tracer.trace(playing); }
};

namespace audio {

// Two transforms one after the other: volumes multiply, channel mixes compose.
SoundTransform combine(const SoundTransform& inner, const SoundTransform& outer);

// The instance's transform under its owner's and each ancestor's, then the
// global one.
SoundTransform effective_sound_transform(const AudioManager& manager, DisplayHost& display, SystemHost& system,
                                         const PlayingSound& sound);

// Starts a sound: nothing (and no message) when 32 are playing; a backend
// failure is logged as "Cannot start sound: {}". The instance is recorded
// with the given transform (the default when none) and its effective
// transform applied.
std::optional<SoundInstanceHandle> start_sound(AudioManager& manager, DisplayHost& display, SystemHost& system,
                                               SoundHandle sound, const swf::SoundInfo& settings,
                                               std::optional<SoundTransform> transform,
                                               std::optional<DisplayHandle> owner, std::optional<Object> object);

// Stops one instance through the backend and drops it from the list.
void stop_instance(AudioManager& manager, AudioBackend& backend, SoundInstanceHandle instance);

}  // namespace audio

}  // namespace kestrune::avm1
