/*
 * Starts and stops sounds and works out how loud each one plays on either side. A sound's own
 * transform is combined with that of its owner, then of each parent up the display tree, and last
 * with the manager's global transform. The manager's playing list records what was started here:
 * an entry is added once the backend has accepted the sound and removed when its instance is
 * stopped.
 */
#include "core/avm1/globals/audio_manager.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "core/avm1/globals/system_host.hpp"

namespace kestrune::avm1::audio {

namespace {
// Percentages multiply in 64 bits and wrap back into 32, as the stored
// fields do.
std::int32_t mul(std::int32_t a, std::int32_t b) {
  // 100 stands for unchanged, so 50 and 50 give 25. The division drops fractions: 1 and 50 give 0.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(a) * b / 100));
}
std::int32_t add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
}  // namespace

// The four side values combine as a 2x2 matrix product, outer times inner, so swapping the
// arguments can change the result.
SoundTransform combine(const SoundTransform& inner, const SoundTransform& outer) {
  SoundTransform t;
  t.volume = mul(inner.volume, outer.volume);
  t.left_to_left = add(mul(inner.left_to_left, outer.left_to_left), mul(inner.right_to_left, outer.left_to_right));
  t.left_to_right = add(mul(inner.left_to_right, outer.left_to_left), mul(inner.right_to_right, outer.left_to_right));
  t.right_to_left = add(mul(inner.left_to_left, outer.right_to_left), mul(inner.right_to_left, outer.right_to_right));
  t.right_to_right = add(mul(inner.left_to_right, outer.right_to_left),
                         mul(inner.right_to_right, outer.right_to_right));
  return t;
}

SoundTransform effective_sound_transform(const AudioManager& manager, DisplayHost& display, SystemHost& system,
                                         const PlayingSound& sound) {
  SoundTransform t = sound.transform;
  // A sound without an owner skips this loop and gets the global transform alone.
  for (std::optional<DisplayHandle> at = sound.owner; at; at = display.parent(*at))
    t = combine(t, system.sound_transform(*at));
  return combine(t, manager.global_transform);
}

std::optional<SoundInstanceHandle> start_sound(AudioManager& manager, DisplayHost& display, SystemHost& system,
                                               SoundHandle sound, const swf::SoundInfo& settings,
                                               std::optional<SoundTransform> transform,
                                               std::optional<DisplayHandle> owner, std::optional<Object> object) {
  // Tested before the backend is asked, so no sound starts that the list has no room to record.
  if (manager.playing.size() >= AudioManager::kMaxSounds) return std::nullopt;
  auto started = system.audio().start_sound(sound, settings);
  if (!started) {
    base::log::warn("kestrune_core::backend::audio", "Cannot start sound: {}", started.error().message);
    return std::nullopt;
  }
  PlayingSound entry{*started, sound, owner, object, transform.value_or(SoundTransform{})};
  system.audio().set_sound_transform(*started, effective_sound_transform(manager, display, system, entry));
  manager.playing.push_back(entry);
  return *started;
}

void stop_instance(AudioManager& manager, AudioBackend& backend, SoundInstanceHandle instance) {
  backend.stop_sound(instance);
  // An instance that is not in the list leaves it unchanged.
  std::erase_if(manager.playing, [&](const PlayingSound& s) { return s.instance == instance; });
}

}  // namespace kestrune::avm1::audio
