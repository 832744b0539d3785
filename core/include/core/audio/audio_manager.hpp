#pragma once
// The operations on the player's sound list: starting sounds for an owner,
// the gains every instance plays with, stopping, the per-frame sweep of
// finished instances and the drift of timeline stream sounds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/audio/sound_instance.hpp"
#include "core/audio/sound_owners.hpp"
#include "swf/definitions/sound.hpp"

namespace kestrune::audio {

// The transform of `outer` applied over `inner`: volumes multiply and lose
// their sign, the mixes multiply as 2x2 matrices outer x inner; each value
// truncated per level and cut to 30 bits.
SoundTransform combine(const SoundTransform& outer, const SoundTransform& inner);

// The entry's own transform under its owner's, each ancestor's up to the top
// of the hierarchy, then the global one, as gains. Reads only.
SoundGains effective_sound_transform(const AudioManager& manager, const SoundOwners& owners,
                                     const SoundInstance& entry);

// Every entry's gains, in list order. Entries with the same owner and the
// same own transform take the same steps, so they share one walk.
struct ListGains {
  std::array<SoundGains, AudioManager::kMaxSounds> items{};
  std::size_t count = 0;
  std::span<const SoundGains> gains() const { return std::span(items).first(count); }
};
ListGains effective_gains(const AudioManager& manager, const SoundOwners& owners);

// An event sound for an owner: none (and no message) when 32 are playing; a
// backend failure is logged as "Cannot start sound: {}". Recorded with the
// given transform (neutral when none), its gains applied before it is listed.
std::optional<SoundInstanceHandle> start_sound(AudioManager& manager, AudioBackend& backend,
                                               const SoundOwners& owners, SoundHandle sound,
                                               const swf::SoundInfo& settings, std::optional<SoundTransform> transform,
                                               std::optional<SoundOwner> owner,
                                               std::optional<Avm1ObjectHandle> avm1_object);

// A clip's timeline stream sound from its frame `start_frame`: none when 32
// are playing or the backend gives no stream.
std::optional<SoundInstanceHandle> start_stream(AudioManager& manager, AudioBackend& backend,
                                                const SoundOwners& owners, SoundOwner clip, std::uint16_t start_frame,
                                                SwfSlice data, const swf::SoundStreamHead& head);

// A stream attached to a clip (a net stream's sound), played through the
// clip's and its ancestors' transforms. Refused at 32 with the substream
// released and the backend not called; a backend failure is none too.
std::optional<SoundInstanceHandle> start_stream_sound(AudioManager& manager, AudioBackend& backend,
                                                      const SoundOwners& owners, SubstreamSource substream,
                                                      SoundOwner clip, const swf::SoundStreamHead& format);

// Stops the instance through the backend and drops it from the list.
void stop_instance(AudioManager& manager, AudioBackend& backend, SoundInstanceHandle instance);
// Stops and drops every instance of a registered sound.
void stop_sound(AudioManager& manager, AudioBackend& backend, SoundHandle sound);
// Empties the list, then stops everything in the backend.
void stop_all(AudioManager& manager, AudioBackend& backend);
bool is_playing(const AudioManager& manager, SoundHandle sound);

// Whether the entry stays when the sounds of `owner` are stopped: it goes
// (stopped in the backend) when its owner is `owner`, or is named and placed
// as `owner` is; entries without an owner stay.
bool stop_if_owned(const SoundOwners& owners, SoundOwner owner, AudioBackend& backend, const SoundInstance& entry);

// When a transform changed since the last pass: every entry's gains handed to
// the backend in list order, then the flag cleared.
void update_sound_transforms(AudioManager& manager, AudioBackend& backend, const SoundOwners& owners);

// Milliseconds as scripts see them: rounded, halves away from zero, within
// 0 .. 2^32 - 1; NaN gives 0.
std::uint32_t position_ms(double ms);

// One entry as the sweep found it.
struct SoundProgress {
  std::optional<Avm1ObjectHandle> avm1_object;
  std::optional<Avm2ObjectHandle> avm2_channel;
  std::uint32_t position_ms = 0;
  // The backend knows no position: the instance ended, and `position_ms` is
  // its sound's duration (0 without one).
  bool finished = false;
};
struct SoundSweep {
  std::array<SoundProgress, AudioManager::kMaxSounds> items{};
  std::size_t count = 0;
  std::span<const SoundProgress> progress() const { return std::span(items).first(count); }
};

// Asks the backend where each instance is, in list order; the finished ones
// leave the list (the others keep their order).
SoundSweep sweep_finished(AudioManager& manager, const AudioBackend& backend);

// Seconds the first timeline stream sound with a known position is ahead of
// its clip's frames, beyond the backend's position granularity (0.2 s when
// it has none); 0 otherwise. A stream a second or more off is stopped,
// removed, and answers 0. `accumulated_ms` is the frame clock's leftover.
double stream_skew(AudioManager& manager, AudioBackend& backend, const SoundOwners& owners, double accumulated_ms);

}  // namespace kestrune::audio
