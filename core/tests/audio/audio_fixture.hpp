#pragma once
// Display objects that own sounds, chained child to parent, with their own
// sound transforms; and a sound list over the scripted backend.
#include <ostream>
#include <vector>

#include "core/audio/audio_manager.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "display_fixture.hpp"
#include "scripted_audio.hpp"

namespace kestrune {
inline void PrintTo(const SoundGains& g, std::ostream* os) {
  *os << "{" << g.left_to_left << ", " << g.left_to_right << ", " << g.right_to_left << ", " << g.right_to_right << "}";
}
}  // namespace kestrune

namespace kestrune::test {

struct SoundFixture {
  DisplayArena display;
  AudioManager manager;
  testing::ScriptedAudioBackend backend;
  DisplayListSoundOwners owners;

  // Clips from the innermost out, each the parent of the one before; the
  // last has no parent.
  std::vector<DisplayObject> chain(DisplayContext& ctx, const std::vector<SoundTransform>& innermost_first) {
    std::vector<DisplayObject> clips;
    for (const SoundTransform& t : innermost_first) {
      const DisplayObject clip = MovieClip::new_empty(ctx.mc, display.avm1_movie).as_display_object();
      clip.write(ctx.mc).base.sound_transform = t;
      if (!clips.empty()) clips.back().write(ctx.mc).base.parent = clip;
      clips.push_back(clip);
    }
    return clips;
  }
};

inline SoundTransform volume(std::int32_t v) { return SoundTransform{.volume = v}; }
inline SoundTransform mix(std::int32_t ll, std::int32_t lr, std::int32_t rl, std::int32_t rr) {
  return SoundTransform{.left_to_left = ll, .left_to_right = lr, .right_to_left = rl, .right_to_right = rr};
}

}  // namespace kestrune::test
