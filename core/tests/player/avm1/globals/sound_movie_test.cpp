/*
 * Steps a player through 300 frames of a movie over a fake audio backend, then checks that sounds
 * were registered and that those still held by the audio manager stay within its limit.
 */
#include <gtest/gtest.h>

#include "player_fixture.hpp"
#include "real_movie.hpp"
#include "system_fakes.hpp"

namespace kestrune {
namespace {

TEST(SoundMovie, SoundsMoviePlaysThreeHundredFramesOnTheFakeAudioBackend) {
  const auto movie = testing::real_movie("sounds/sounds.swf");
  ASSERT_TRUE(movie);
  auto player = testing::make_test_player([&](PlayerBuilder& b) {
    b.with_movie(movie);
    b.with_audio(std::make_unique<testing::FakeAudioBackend>());
  });
  for (int frame = 0; frame < 300; ++frame) player.lock()->run_frame();
  // The reference cast throws if the player holds another backend.
  auto& audio = dynamic_cast<testing::FakeAudioBackend&>(player.lock()->audio());
  EXPECT_GT(audio.registrations, 0);
  EXPECT_LE(
      player.lock()->with_context([](UpdateContext& context) { return context.audio_manager.size(); }),
      AudioManager::kMaxSounds);
}

}  // namespace
}  // namespace kestrune
