#pragma once
// What the sound list reads of the display objects that own its sounds. The
// player answers from its display list; a script machine's tests answer from
// their fakes.
#include <cstdint>
#include <optional>

#include "core/audio/sound_instance.hpp"
#include "swf/types.hpp"

namespace kestrune {

// A clip whose timeline streams a sound: its frame and its movie's rate.
struct StreamClip {
  std::uint16_t current_frame = 0;
  swf::Fixed8 frame_rate;
};

// One level of an owner's hierarchy.
struct SoundLevel {
  SoundTransform transform;
  // None at the top of a hierarchy.
  std::optional<SoundOwner> parent;
};

class SoundOwners {
public:
  virtual ~SoundOwners() = default;
  // The object's own sound transform and its parent, read together: the
  // gains walk every level of every listed sound's owner.
  virtual SoundLevel level(SoundOwner object) const = 0;
  // `inner` under the object's transform, then under each ancestor's up to
  // the top of its hierarchy, combined level by level. This walks level();
  // a reader that can reach its objects directly walks them in one call.
  virtual SoundTransform under_hierarchy(SoundOwner object, const SoundTransform& inner) const;
  // Both unnamed or named alike, and at the same dotted target path.
  virtual bool same_name_and_path(SoundOwner a, SoundOwner b) const = 0;
  // The clip's frame and rate; none when the object is no movie clip.
  virtual std::optional<StreamClip> stream_clip(SoundOwner object) const = 0;
};

// Over the player's display objects.
class DisplayListSoundOwners final : public SoundOwners {
public:
  SoundLevel level(SoundOwner object) const override;
  SoundTransform under_hierarchy(SoundOwner object, const SoundTransform& inner) const override;
  bool same_name_and_path(SoundOwner a, SoundOwner b) const override;
  std::optional<StreamClip> stream_clip(SoundOwner object) const override;
};

}  // namespace kestrune
