// An embedded video played through the player: its frames reach the video
// back end at placement, each timeline frame's ratio decodes the frame it
// names, and the decoded picture is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "base/log.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "player_fixture.hpp"
#include "real_movie.hpp"
#include "render/recording_backend.hpp"
#include "stream_fixture.hpp"

namespace kestrune {
namespace {

TEST(VideoPlayerTest, EmbeddedFramesArePreloadedDecodedAndDrawn) {
  const auto movie = testing::real_movie("video/video.swf");
  ASSERT_TRUE(movie);
  auto video = std::make_unique<testing::RecordingVideoBackend>();
  // The reference is taken before the pointer is moved into the builder. The player owns the back
  // end from then on, so the recordings may be read only while the player lives.
  testing::RecordingVideoBackend& recorded = *video;
  render::testing::RecordingRenderBackend backend({600, 400, 1.0});
  auto player = testing::make_test_player([&](PlayerBuilder& b) {
    b.with_movie(movie)
        .with_viewport_dimensions(600, 400, 1.0)
        .with_renderer(display_object::render_seam(backend))
        .with_video(std::move(video));
  });
  // Three timeline frames run but only one is rendered, hence a single submitted frame further
  // down.
  for (int frame = 0; frame < 3; ++frame) player.lock()->run_frame();
  player.lock()->render();

  ASSERT_EQ(recorded.registrations.size(), 1u);
  EXPECT_EQ(recorded.registrations[0].frames, 5u);
  EXPECT_EQ(recorded.registrations[0].codec, VideoCodec::Vp6);
  // All five encoded frames are handed over up front, although only three timeline frames have
  // run. Decoding follows the timeline instead, one picture for each frame run: 0, 1 and 2.
  EXPECT_EQ(recorded.preloaded, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(recorded.decoded, (std::vector<std::uint32_t>{0, 1, 2}));
  ASSERT_EQ(backend.frames().size(), 1u);
  EXPECT_NE(backend.frames()[0].commands.find("RenderBitmap"), std::string::npos) << backend.frames()[0].commands;
}

TEST(VideoPlayerTest, WithoutADecoderEverySeekIsLogged) {
  const auto movie = testing::real_movie("video/video.swf");
  ASSERT_TRUE(movie);
  base::log::Capture capture("warn");
  // No video back end is given to the builder, so the default one answers the seek with an error.
  // Placing the video already seeks to frame 0, which is why one timeline frame without any
  // rendering is enough.
  auto player = testing::make_test_player([&](PlayerBuilder& b) { b.with_movie(movie); });
  player.lock()->run_frame();
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::video", base::log::Level::Error,
                               "Got error when seeking to video frame 0: Video decoding isn't supported"));
}

}  // namespace
}  // namespace kestrune
