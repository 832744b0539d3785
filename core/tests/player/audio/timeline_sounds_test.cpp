#include <gtest/gtest.h>

#include <algorithm>

#include "player_fixture.hpp"
#include "real_movie.hpp"
#include "scripted_audio.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/library/movie_library.hpp"

namespace kestrune {
namespace {

using testing::ScriptedAudioBackend;

// A real movie on the scripted backend, with the frame of every start.
struct MoviePlay {
  explicit MoviePlay(const char* fixture) {
    const auto movie = testing::real_movie(fixture);
    EXPECT_TRUE(movie);
    auto backend = std::make_unique<ScriptedAudioBackend>();
    audio = backend.get();
    player = testing::make_test_player([&](PlayerBuilder& b) {
      b.with_movie(movie);
      b.with_audio(std::move(backend));
    });
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      audio->frame = ++frame;
      player.lock()->run_frame();
      most_listed = std::max(most_listed, player.lock()->with_context(
                                              [](UpdateContext& context) { return context.audio_manager.size(); }));
    }
  }
  // Plays or stops the root clip, as its buttons would.
  void set_root_playing(bool playing) {
    player.lock()->with_context([&](UpdateContext& context) {
      const auto root = MovieClip::from(*context.display_stage->get().children->child_at_depth(0));
      root->set_flag(context.mc, movie_clip_flags::PLAYING, playing);
    });
  }
  std::uint16_t root_frame() {
    return player.lock()->with_context([](UpdateContext& context) { return *context.hooks.current_frame(context); });
  }
  // The character a sound handle was registered for.
  std::uint16_t character_of(SoundHandle sound) {
    return player.lock()->with_context([&](UpdateContext& context) {
      const MovieLibrary* library = context.library.library_for_movie(context.root_movie);
      for (std::uint16_t id = 1; id < 100; ++id) {
        const Character* c = library->character_by_id(id);
        if (c && c->sound_handle == sound) return id;
      }
      return std::uint16_t{0};
    });
  }
  // Frame and sound character of every start.
  std::vector<std::pair<int, std::uint16_t>> starts() {
    std::vector<std::pair<int, std::uint16_t>> out;
    for (std::size_t i = 0; i < audio->sound_starts.size(); ++i)
      out.emplace_back(audio->sound_start_frames[i], character_of(audio->sound_starts[i].first));
    return out;
  }

  testing::TestPlayer player;
  ScriptedAudioBackend* audio = nullptr;
  int frame = 0;
  std::size_t most_listed = 0;
};

// The root stops on its first frame and its buttons move it on; here the
// test plays it through its 17 frames and then holds it on the last, where a
// clip starts and stops sounds of its own as it loops.
TEST(TimelineSounds, EveryStartSoundOfTheSoundsMovieReachesTheBackendOnItsFrame) {
  MoviePlay run("sounds/sounds.swf");
  run.frames(1);
  run.set_root_playing(true);
  while (run.root_frame() < 17) run.frames(1);
  run.set_root_playing(false);
  run.frames(45);
  // Root frames 1 to 9; then the clip of frame 17: sound 25 on its frames 1
  // and 4 (its frame 7 asks for no second instance), sound 9 on frame 16,
  // and again from its frame 1 after the 42nd.
  EXPECT_EQ(run.starts(), (std::vector<std::pair<int, std::uint16_t>>{
                              {1, 6}, {3, 6}, {5, 9}, {7, 9}, {9, 9}, {17, 25}, {20, 25}, {32, 9}, {59, 25}, {62, 25}}));
  // Sound 9's stop record, on the clip's frame 19, stops what its frame 16 started.
  const SoundInstanceHandle nine = ScriptedAudioBackend::instance(10);
  ASSERT_EQ(run.audio->sound_start_frames[7], 32);
  const auto stop = std::find(run.audio->stopped.begin(), run.audio->stopped.end(), nine);
  ASSERT_NE(stop, run.audio->stopped.end());
  EXPECT_EQ(run.audio->stop_frames[stop - run.audio->stopped.begin()], 35);
  // The three clips with a stream sound start it once each.
  EXPECT_EQ(run.audio->stream_start_frames, (std::vector<int>{13, 14, 15}));
  // The StopSounds actions of the even root frames.
  EXPECT_EQ(run.audio->stop_alls, 8);
  EXPECT_LE(run.most_listed, AudioManager::kMaxSounds);
}

TEST(TimelineSounds, TheLoopingTestSoundsMovieStartsItsSoundAndItsStreamOncePerPass) {
  MoviePlay run("gfx/test_sounds.swf");
  run.frames(300);
  // 48 frames a pass: sound 1 on frame 29, the root's stream from frame 1,
  // stopped by the goto back to frame 1 and started again.
  std::vector<std::pair<int, std::uint16_t>> starts;
  std::vector<int> streams;
  for (int pass = 0; pass * 48 < 300; ++pass) {
    if (pass * 48 + 29 <= 300) starts.emplace_back(pass * 48 + 29, 1);
    streams.push_back(pass * 48 + 1);
  }
  EXPECT_EQ(run.starts(), starts);
  EXPECT_EQ(run.audio->stream_start_frames, streams);
  EXPECT_LE(run.most_listed, AudioManager::kMaxSounds);
}

}  // namespace
}  // namespace kestrune
