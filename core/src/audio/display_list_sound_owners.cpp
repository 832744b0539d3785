/*
 * Answers the sound code's questions about owners from the display list. An owner handle is cast
 * back to its display object node, whose base holds the transform, parent and name used here.
 * Transforms are read at the time of the call and nothing is cached, so a changed transform or
 * parent shows in the next answer.
 */
#include "core/audio/sound_owners.hpp"

#include "audio/transform_levels.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune {

namespace {

// The sound list's owners are display objects the player listed itself.
DisplayObject object_of(SoundOwner owner) {
  const auto node = owner.cast<DisplayObjectNode>();
  return DisplayObject{node->kind, node};
}

}  // namespace

SoundLevel DisplayListSoundOwners::level(SoundOwner object) const {
  const DisplayObjectBase& base = object_of(object).get().base;
  SoundLevel out{.transform = base.sound_transform, .parent = std::nullopt};
  if (base.parent) out.parent = SoundOwner(base.parent->node);
  return out;
}

// Makes the same walk as SoundOwners::under_hierarchy, but over the nodes directly, without
// building a SoundLevel for each step. The object's own transform is applied first and the topmost
// ancestor's last.
SoundTransform DisplayListSoundOwners::under_hierarchy(SoundOwner object, const SoundTransform& inner) const {
  SoundTransform t = inner;
  for (const DisplayObjectNode* node = &*object.cast<DisplayObjectNode>();;) {
    t = audio::levels::combine(node->base.sound_transform, t);
    if (!node->base.parent) return t;
    node = &node->base.parent->get();
  }
}

bool DisplayListSoundOwners::same_name_and_path(SoundOwner a, SoundOwner b) const {
  const DisplayObject x = object_of(a);
  const DisplayObject y = object_of(b);
  const auto& nx = x.get().base.name;
  const auto& ny = y.get().base.name;
  // A named and an unnamed object never match; two unnamed ones are still compared by path.
  if (nx.has_value() != ny.has_value()) return false;
  if (nx && nx->as_wstr() != ny->as_wstr()) return false;
  return display_object::path(x).as_wstr() == display_object::path(y).as_wstr();
}

std::optional<StreamClip> DisplayListSoundOwners::stream_clip(SoundOwner object) const {
  const auto clip = MovieClip::from(object_of(object));
  if (!clip) return std::nullopt;
  // The frame rate keeps its default value when the clip has no movie.
  StreamClip out{.current_frame = clip->current_frame(), .frame_rate = {}};
  if (clip->movie()) out.frame_rate = clip->movie()->header.header.frame_rate;
  return out;
}

}  // namespace kestrune
