/*
 * Works out the four channel gains an instance is played with. The entry's own transform is
 * combined with its owner's, then with each ancestor's, and the manager's global transform goes
 * outermost. Only then is the volume multiplied into the four channel values and scaled to floats.
 */
#include "core/audio/audio_manager.hpp"

#include <algorithm>
#include <array>

#include "audio/transform_levels.hpp"

namespace kestrune::audio {

namespace {

// The low 32 bits of m * volume as a signed number, to the nearest float,
// then / 10000 in float.
float gain(std::int32_t m, std::int32_t volume) {
  const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(m) * static_cast<std::uint32_t>(volume));
  // Both factors are percentages, so 100 * 50 = 5000 becomes 0.5.
  return static_cast<float>(product) / 10000.0f;
}

SoundGains gains_of(const SoundTransform& t) {
  return SoundGains{gain(t.left_to_left, t.volume), gain(t.left_to_right, t.volume), gain(t.right_to_left, t.volume),
                    gain(t.right_to_right, t.volume)};
}

}  // namespace

SoundTransform combine(const SoundTransform& outer, const SoundTransform& inner) {
  return levels::combine(outer, inner);
}

SoundGains effective_sound_transform(const AudioManager& manager, const SoundOwners& owners,
                                     const SoundInstance& entry) {
  // An entry without an owner skips the hierarchy but still gets the global transform.
  const SoundTransform t = entry.owner ? owners.under_hierarchy(*entry.owner, entry.transform) : entry.transform;
  return gains_of(combine(manager.global_transform, t));
}

// Entries with equal owner and own transform have equal gains, so the hierarchy is walked once for
// each distinct pair. `distinct` holds the list index where each pair was first met, whose gains
// are already in out.items. For pairs A, B, A it becomes {0, 1}, and items[2] is copied from
// items[0].
ListGains effective_gains(const AudioManager& manager, const SoundOwners& owners) {
  ListGains out;
  // The entries met so far with an owner and own transform of their own.
  std::array<std::size_t, AudioManager::kMaxSounds> distinct{};
  std::size_t distinct_count = 0;
  const auto& sounds = manager.sounds();
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    const SoundInstance& s = sounds[i];
    const auto same = std::find_if(distinct.begin(), distinct.begin() + distinct_count, [&](std::size_t j) {
      return sounds[j].owner == s.owner && sounds[j].transform == s.transform;
    });
    if (same != distinct.begin() + distinct_count) {
      out.items[i] = out.items[*same];
    } else {
      out.items[i] = effective_sound_transform(manager, owners, s);
      distinct[distinct_count++] = i;
    }
  }
  out.count = sounds.size();
  return out;
}

}  // namespace kestrune::audio

namespace kestrune {

// Combines from the inside out until a level has no parent. The order matters, because the channel
// values multiply as matrices do.
SoundTransform SoundOwners::under_hierarchy(SoundOwner object, const SoundTransform& inner) const {
  SoundTransform t = inner;
  for (std::optional<SoundOwner> at = object; at;) {
    const SoundLevel level = this->level(*at);
    t = audio::levels::combine(level.transform, t);
    at = level.parent;
  }
  return t;
}

}  // namespace kestrune
