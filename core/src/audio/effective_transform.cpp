// The arithmetic is done on unsigned words: products and sums wrap as the
// stored percentages do, with no signed overflow.
#include "core/audio/audio_manager.hpp"

#include <algorithm>
#include <array>

namespace kestrune::audio {

namespace {

constexpr std::uint64_t kLow30 = 0x3FFF'FFFFu;

std::uint64_t wide(std::int32_t v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(v)); }

// (a*b + c*d) / 100 in wrapping 64-bit arithmetic, truncated toward zero,
// then cut to its low 30 bits.
std::int32_t mix(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  const std::uint64_t sum = wide(a) * wide(b) + wide(c) * wide(d);
  const std::int64_t quotient = static_cast<std::int64_t>(sum) / 100;
  return static_cast<std::int32_t>(static_cast<std::uint64_t>(quotient) & kLow30);
}

// The low 32 bits of m * volume as a signed number, to the nearest float,
// then / 10000 in float.
float gain(std::int32_t m, std::int32_t volume) {
  const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(m) * static_cast<std::uint32_t>(volume));
  return static_cast<float>(product) / 10000.0f;
}

}  // namespace

SoundTransform combine(const SoundTransform& o, const SoundTransform& t) {
  // Two 32-bit numbers never overflow 64 bits, nor does their quotient's
  // absolute value.
  const std::int64_t volume = static_cast<std::int64_t>(o.volume) * t.volume / 100;
  const std::uint64_t magnitude = volume < 0 ? 0u - static_cast<std::uint64_t>(volume) : static_cast<std::uint64_t>(volume);
  SoundTransform r;
  r.volume = static_cast<std::int32_t>(magnitude & kLow30);
  r.left_to_left = mix(o.left_to_left, t.left_to_left, o.left_to_right, t.right_to_left);
  r.left_to_right = mix(o.left_to_left, t.left_to_right, o.left_to_right, t.right_to_right);
  r.right_to_left = mix(o.right_to_left, t.left_to_left, o.right_to_right, t.right_to_left);
  r.right_to_right = mix(o.right_to_left, t.left_to_right, o.right_to_right, t.right_to_right);
  return r;
}

namespace {

SoundGains gains_of(const SoundTransform& t) {
  return SoundGains{gain(t.left_to_left, t.volume), gain(t.left_to_right, t.volume), gain(t.right_to_left, t.volume),
                    gain(t.right_to_right, t.volume)};
}

}  // namespace

SoundGains effective_sound_transform(const AudioManager& manager, const SoundOwners& owners,
                                     const SoundInstance& entry) {
  const SoundTransform t = entry.owner ? owners.under_hierarchy(*entry.owner, entry.transform) : entry.transform;
  return gains_of(combine(manager.global_transform, t));
}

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

SoundTransform SoundOwners::under_hierarchy(SoundOwner object, const SoundTransform& inner) const {
  SoundTransform t = inner;
  for (std::optional<SoundOwner> at = object; at;) {
    const SoundLevel level = this->level(*at);
    t = audio::combine(level.transform, t);
    at = level.parent;
  }
  return t;
}

}  // namespace kestrune
