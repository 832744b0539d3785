/*
 * Keeps the manager's list of sound instances in step with what the backend is playing. A start
 * checks for room, asks the backend to start, then goes through list, which sets the gains and
 * appends the entry. The stop functions tell the backend and drop the entries, except
 * stop_if_owned, which leaves the dropping to its caller. Two passes work on the whole list:
 * update_sound_transforms sends fresh gains once transforms_changed is set, and sweep_finished
 * reports progress and drops entries that have ended.
 */
#include "core/audio/audio_manager.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"

namespace kestrune::audio {

namespace {

constexpr std::string_view kTarget = "kestrune_core::backend::audio";

// Applies the new entry's gains, then lists it: the gains are in force
// before anything can see the entry.
SoundInstanceHandle list(AudioManager& manager, AudioBackend& backend, const SoundOwners& owners,
                         SoundInstance entry) {
  backend.set_sound_transform(entry.instance, effective_sound_transform(manager, owners, entry));
  // Copied out first, because the entry is moved from on the next line.
  const SoundInstanceHandle handle = entry.instance;
  manager.append(std::move(entry));
  return handle;
}

}  // namespace

std::optional<SoundInstanceHandle> start_sound(AudioManager& manager, AudioBackend& backend,
                                               const SoundOwners& owners, SoundHandle sound,
                                               const swf::SoundInfo& settings, std::optional<SoundTransform> transform,
                                               std::optional<SoundOwner> owner,
                                               std::optional<Avm1ObjectHandle> avm1_object) {
  // Checked before the backend is asked: append is fatal on a full list, so a sound must not be
  // started that cannot then be listed.
  if (manager.full()) return std::nullopt;
  auto started = backend.start_sound(sound, settings);
  if (!started) {
    base::log::warn(kTarget, "Cannot start sound: {}", started.error().message);
    return std::nullopt;
  }
  SoundInstance entry{.owner = owner,
                      .instance = *started,
                      .sound = sound,
                      .avm1_object = avm1_object,
                      .transform = transform.value_or(SoundTransform{})};
  return list(manager, backend, owners, std::move(entry));
}

std::optional<SoundInstanceHandle> start_stream(AudioManager& manager, AudioBackend& backend,
                                                const SoundOwners& owners, SoundOwner clip, std::uint16_t start_frame,
                                                SwfSlice data, const swf::SoundStreamHead& head) {
  if (manager.full()) return std::nullopt;
  auto started = backend.start_stream(std::move(data), head);
  if (!started) return std::nullopt;
  return list(manager, backend, owners, SoundInstance{.owner = clip, .instance = *started, .stream_start_frame = start_frame});
}

std::optional<SoundInstanceHandle> start_stream_sound(AudioManager& manager, AudioBackend& backend,
                                                      const SoundOwners& owners, SubstreamSource substream,
                                                      SoundOwner clip, const swf::SoundStreamHead& format) {
  if (manager.full()) {
    substream.data.reset();
    return std::nullopt;
  }
  auto started = backend.start_substream(std::move(substream), format);
  if (!started) return std::nullopt;
  return list(manager, backend, owners, SoundInstance{.owner = clip, .instance = *started});
}

void stop_instance(AudioManager& manager, AudioBackend& backend, SoundInstanceHandle instance) {
  backend.stop_sound(instance);
  // The backend is told in either case; an instance that is not in the list just has no entry to
  // remove.
  if (const auto at = manager.find(instance)) manager.remove_at(*at);
}

void stop_sound(AudioManager& manager, AudioBackend& backend, SoundHandle sound) {
  // Returning true keeps an entry. Entries made by the stream starts carry no sound handle, so
  // they never equal `sound` and stay.
  manager.retain([&](const SoundInstance& s) {
    if (s.sound != sound) return true;
    backend.stop_sound(s.instance);
    return false;
  });
}

void stop_all(AudioManager& manager, AudioBackend& backend) {
  manager.clear();
  backend.stop_all_sounds();
}

bool is_playing(const AudioManager& manager, SoundHandle sound) {
  return std::ranges::any_of(manager.sounds(), [&](const SoundInstance& s) { return s.sound == sound; });
}

// Answers as a retain predicate does: true keeps the entry, false says its instance was stopped
// and the caller must drop it. An entry without an owner is kept. A different owner object still
// matches when it has the same name and path.
bool stop_if_owned(const SoundOwners& owners, SoundOwner owner, AudioBackend& backend, const SoundInstance& entry) {
  if (!entry.owner) return true;
  if (*entry.owner != owner && !owners.same_name_and_path(*entry.owner, owner)) return true;
  backend.stop_sound(entry.instance);
  return false;
}

void update_sound_transforms(AudioManager& manager, AudioBackend& backend, const SoundOwners& owners) {
  if (!manager.transforms_changed) return;
  // The gains come in list order, one for each entry, so gains[i] belongs to sounds()[i]; the list
  // must not change before the loop ends.
  const ListGains listed = effective_gains(manager, owners);
  const std::span<const SoundGains> gains = listed.gains();
  for (std::size_t i = 0; i < gains.size(); ++i) backend.set_sound_transform(manager.sounds()[i].instance, gains[i]);
  manager.transforms_changed = false;
}

// Rounds to whole milliseconds within the 32-bit range: 1234.5 gives 1235, -3 gives 0 and infinity
// gives 4294967295. NaN is answered first, since clamp would pass it through and converting it to
// an integer is undefined.
std::uint32_t position_ms(double ms) {
  if (std::isnan(ms)) return 0;
  return static_cast<std::uint32_t>(std::clamp(std::round(ms), 0.0, 4294967295.0));
}

SoundSweep sweep_finished(AudioManager& manager, const AudioBackend& backend) {
  SoundSweep sweep;
  // Writes a progress record for each entry visited, including those dropped in this same pass, so
  // the caller still learns of a sound's end after its entry is gone.
  manager.retain([&](const SoundInstance& s) {
    SoundProgress& p = sweep.items[sweep.count++];
    p.avm1_object = s.avm1_object;
    p.avm2_channel = s.avm2_channel;
    if (const auto at = backend.sound_position(s.instance)) {
      p.position_ms = position_ms(*at);
      return true;
    }
    // Without a position the instance counts as finished, and its last position is the sound's
    // full duration. Streams have no sound handle and report 0, as does a sound of unknown
    // duration.
    const auto duration = s.sound ? backend.sound_duration(*s.sound) : std::nullopt;
    p.position_ms = duration ? position_ms(*duration) : 0;
    p.finished = true;
    return false;
  });
  return sweep;
}

}  // namespace kestrune::audio
