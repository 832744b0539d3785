/*
 * Checks how far the playback position of a clip's stream has drifted from the clip's frame clock,
 * and when the drift stops the sound. Each test appends entries to the manager, scripts the
 * positions the backend reports, then calls stream_skew and looks at the answer along with what
 * was removed and stopped. Entries and positions are tied together by the instance number, so both
 * must be set up before the call.
 */
#include <gtest/gtest.h>

#include "audio_fixture.hpp"

namespace kestrune::test {
namespace {

using testing::ScriptedAudioBackend;

// The shared header movie is copied so that its frame rate can be changed.
std::shared_ptr<const SwfMovie> movie_at_rate(std::int16_t rate_word) {
  auto movie = std::make_shared<SwfMovie>(*header_movie(8, false));
  movie->header.header.frame_rate = swf::Fixed8::from_raw(rate_word);
  return movie;
}

// A clip `frames` frames past the start of its stream, in a movie of the rate.
struct SkewCase {
  const char* name;
  double position_ms;
  std::uint16_t current_frame;
  std::uint16_t start_frame;
  std::int16_t rate_word;  // 8.8 fixed point
  double accumulated_ms;
  double skew;             // answered
  bool stopped;
};

TEST(StreamSkew, AnswersTheDriftOfTheFirstClipStreamBeyondTheThreshold) {
  // Drift is the position minus the time of the frames played and the leftover time. At 20 frames
  // a second, 20 frames take 1000 ms, so 1500 ms is 0.5 s ahead, or 0.3 s with 200 ms left over. A
  // clip at frame 3 of a stream that starts at 10 counts 0 frames, not a negative number.
  const SkewCase cases[] = {
      {"ahead by half a second", 1500, 20, 0, 20 * 256, 0, 0.5, false},
      {"behind, beyond the threshold", 0, 25, 20, 20 * 256, 0, -0.25, false},
      {"within the threshold", 1100, 20, 0, 20 * 256, 0, 0.0, false},
      {"the leftover time counts", 1500, 20, 0, 20 * 256, 200, 0.3, false},
      {"a frame before the start counts as none", 500, 3, 10, 20 * 256, 0, 0.5, false},
      {"a whole second ahead stops", 2000, 20, 0, 20 * 256, 0, 0.0, true},
      {"a whole second behind stops", 0, 20, 0, 20 * 256, 0, 0.0, true},
      // The frame clock plays a rate of 0 at 12 frames a second.
      {"rate 0", 1000, 12, 0, 0, 0, 0.0, false},
      {"a negative rate", 1500, 12, 0, -256, 0, 0.5, false},
  };
  for (const SkewCase& c : cases) {
    SCOPED_TRACE(c.name);
    SoundFixture f;
    const auto movie = movie_at_rate(c.rate_word);
    f.display.run([&](DisplayContext& ctx) {
      const MovieClip clip = MovieClip::new_empty(ctx.mc, movie);
      clip.data_mut(ctx.mc).current_frame = c.current_frame;
      f.manager.append(SoundInstance{.owner = SoundOwner(clip.as_display_object().node),
                                     .instance = ScriptedAudioBackend::instance(0),
                                     .stream_start_frame = c.start_frame});
      f.backend.positions[0] = c.position_ms;
      EXPECT_NEAR(audio::stream_skew(f.manager, f.backend, f.owners, c.accumulated_ms), c.skew, 1e-9);
      // A stopped stream leaves the manager as well as the backend, and the answer is then 0.
      EXPECT_EQ(f.manager.size(), c.stopped ? 0u : 1u);
      EXPECT_EQ(f.backend.stopped.size(), c.stopped ? 1u : 0u);
    });
  }
}

TEST(StreamSkew, WithoutAStreamTheAnswerIsZeroAndNoPositionIsAsked) {
  SoundFixture f;
  f.display.run([&](DisplayContext& ctx) {
    const auto clips = f.chain(ctx, {SoundTransform{}});
    // Neither entry has a stream_start_frame, so neither is a stream, whether it has an owner or
    // not.
    f.manager.append(SoundInstance{.owner = SoundOwner(clips[0].node), .instance = ScriptedAudioBackend::instance(0)});
    f.manager.append(SoundInstance{.instance = ScriptedAudioBackend::instance(1)});
    EXPECT_EQ(audio::stream_skew(f.manager, f.backend, f.owners, 0.0), 0.0);
    EXPECT_EQ(f.backend.position_queries, 0);
  });
}

TEST(StreamSkew, PassesOverAStreamWithoutPositionAndStopsTheNextOneTheLastEntryTakingItsPlace) {
  SoundFixture f;
  f.backend.granularity = std::chrono::milliseconds(50);
  const auto movie = movie_at_rate(20 * 256);
  f.display.run([&](DisplayContext& ctx) {
    const MovieClip clip = MovieClip::new_empty(ctx.mc, movie);
    clip.data_mut(ctx.mc).current_frame = 20;
    const SoundOwner owner(clip.as_display_object().node);
    for (std::uint32_t i = 0; i < 3; ++i)
      f.manager.append(SoundInstance{.owner = owner, .instance = ScriptedAudioBackend::instance(i), .stream_start_frame = 0});
    // No position means the entry is skipped, neither stopped nor used for the answer.
    f.backend.positions[0] = std::nullopt;
    f.backend.positions[1] = 0.0;  // a second behind
    f.backend.positions[2] = 1100.0;
    // The third entry would have answered 0.1, so the 0 shows that the call ends at the stream it
    // stops.
    EXPECT_EQ(audio::stream_skew(f.manager, f.backend, f.owners, 0.0), 0.0);
    EXPECT_EQ(f.backend.stopped, std::vector<SoundInstanceHandle>{ScriptedAudioBackend::instance(1)});
    ASSERT_EQ(f.manager.size(), 2u);
    // The third sound now sits at index 1, so an index held across the call may name another
    // entry.
    EXPECT_EQ(f.manager.sounds()[1].instance, ScriptedAudioBackend::instance(2));
    // Now the third answers: 0.1 s ahead, beyond the backend's 50 ms.
    EXPECT_NEAR(audio::stream_skew(f.manager, f.backend, f.owners, 0.0), 0.1, 1e-9);
  });
}

}  // namespace
}  // namespace kestrune::test
