// The gains of a full sound list whose owners sit 20 levels deep, as the
// frame's sound update computes them after a transform changed.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/audio/audio_manager.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "gc/arena.hpp"
#include "header_movie.hpp"

namespace audio_bench {

using namespace kestrune;

struct Root {
  std::vector<DisplayObject> clips;
  void trace(gc::Tracer& tracer) const {
    for (const DisplayObject& c : clips) c.trace(tracer);
  }
};

// Runs `pass` over 32 entries owned by the innermost of 20 chained clips.
template <class Pass>
void over_deep_list(benchmark::State& state, Pass pass) {
  const auto movie = test::header_movie(8, false);
  gc::Arena<Root> arena([&](gc::Mutation& mc) {
    Root root;
    for (int level = 0; level < 20; ++level) {
      const DisplayObject clip = MovieClip::new_empty(mc, movie).as_display_object();
      clip.write(mc).base.sound_transform = SoundTransform{.volume = 99, .left_to_left = 90, .left_to_right = 10};
      if (!root.clips.empty()) root.clips.back().write(mc).base.parent = clip;
      root.clips.push_back(clip);
    }
    return root;
  });
  arena.mutate([&](gc::Mutation&, Root& root) {
    AudioManager manager;
    manager.global_transform.volume = 80;
    for (std::uint32_t i = 0; i < AudioManager::kMaxSounds; ++i)
      manager.append(SoundInstance{.owner = SoundOwner(root.clips.front().node),
                                   .instance = SoundInstanceHandle{SlotKey{i, 1}}});
    const DisplayListSoundOwners owners;
    for (auto _ : state) pass(manager, owners);
  });
}

// The list pass of the frame's sound update.
void BM_EffectiveGains32x20(benchmark::State& state) {
  over_deep_list(state, [](const AudioManager& manager, const SoundOwners& owners) {
    benchmark::DoNotOptimize(audio::effective_gains(manager, owners));
  });
}
BENCHMARK(BM_EffectiveGains32x20);

// Each entry on its own, as a starting sound's gains are: 32 whole walks.
void BM_EffectiveGainsEach32x20(benchmark::State& state) {
  over_deep_list(state, [](const AudioManager& manager, const SoundOwners& owners) {
    for (const SoundInstance& s : manager.sounds())
      benchmark::DoNotOptimize(audio::effective_sound_transform(manager, owners, s));
  });
}
BENCHMARK(BM_EffectiveGainsEach32x20);

}  // namespace audio_bench
