/*
 * Holds the list of sound instances, searched one by one by handle.
 */
#include "core/audio/sound_instance.hpp"

#include "base/fatal.hpp"

namespace kestrune {

void AudioManager::append(SoundInstance entry) {
  if (full()) base::fatal("A 33rd sound instance was listed");
  sounds_.push_back(std::move(entry));
}

// Needs an index within the list. The last entry fills the gap, so order is not kept: removing
// index 0 of [a, b, c] leaves [c, b].
void AudioManager::remove_at(std::size_t index) {
  if (index + 1 != sounds_.size()) sounds_[index] = std::move(sounds_.back());
  sounds_.pop_back();
}

std::optional<std::size_t> AudioManager::find(SoundInstanceHandle instance) const {
  for (std::size_t i = 0; i < sounds_.size(); ++i)
    if (sounds_[i].instance == instance) return i;
  return std::nullopt;
}

}  // namespace kestrune
