#pragma once
// The sounds the player is playing, whichever machine started them: at most
// 32 instances, each with the display object that owns it, the script
// objects that stand for it and its own transform; the player's global sound
// transform and the stream buffer time. Lives in the player's arena root, so
// the script objects it holds are traced.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/display_object/script_handle.hpp"
#include "core/runtime/backend/audio.hpp"
#include "gc/gc.hpp"

namespace kestrune {

// A display object as the sound list keeps it: an opaque arena object that
// a SoundOwners reader knows how to look into.
using SoundOwner = gc::Gc<gc::Object>;

struct SoundInstance {
  // Whose transform, and whose ancestors' transforms, govern the instance.
  std::optional<SoundOwner> owner = {};
  SoundInstanceHandle instance = kNullSoundInstance;
  // The registered sound it plays; none for stream sounds.
  std::optional<SoundHandle> sound = {};
  std::optional<Avm1ObjectHandle> avm1_object = {};
  std::optional<Avm2ObjectHandle> avm2_channel = {};
  // The owning clip's frame when its timeline stream started; only timeline
  // stream sounds have one.
  std::optional<std::uint16_t> stream_start_frame = {};
  SoundTransform transform = {};

  void trace(gc::Tracer& tracer) const {
    if (owner) tracer.trace(*owner);
    if (avm1_object) avm1_object->trace(tracer);
    if (avm2_channel) avm2_channel->trace(tracer);
  }
};

class AudioManager {
public:
  static constexpr std::size_t kMaxSounds = 32;

  // Room for every entry from the start: appending never reallocates, so
  // the list never moves while it is walked.
  AudioManager() { sounds_.reserve(kMaxSounds); }

  const std::vector<SoundInstance>& sounds() const { return sounds_; }
  std::size_t size() const { return sounds_.size(); }
  bool full() const { return sounds_.size() >= kMaxSounds; }

  // Appends at the end; fatal past the limit (every start checks `full`).
  void append(SoundInstance entry);
  // The last entry takes the place of the removed one.
  void remove_at(std::size_t index);
  // Keeps the entries `keep` answers true for, in their order.
  template <class Keep>
  void retain(Keep&& keep) {
    std::erase_if(sounds_, [&](const SoundInstance& s) { return !keep(s); });
  }
  void clear() { sounds_.clear(); }
  std::optional<std::size_t> find(SoundInstanceHandle instance) const;
  // The entry of a live instance, for script that changes its transform or
  // its channel; none when the instance left the list.
  SoundInstance* entry(SoundInstanceHandle instance) {
    const auto index = find(instance);
    return index ? &sounds_[*index] : nullptr;
  }

  // Neutral when the player is built; written by the scripts of both machines.
  SoundTransform global_transform;
  // Raised whenever script writes a display object's or the global sound
  // transform; the frame's sound update then re-applies every entry's gains.
  bool transforms_changed = false;
  // Milliseconds of stream sound buffered before it plays.
  std::int32_t stream_buffer_time = 0;

  void trace(gc::Tracer& tracer) const {
    for (const SoundInstance& s : sounds_) s.trace(tracer);
  }

private:
  std::vector<SoundInstance> sounds_;
};

}  // namespace kestrune
