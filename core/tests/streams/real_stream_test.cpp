// A real FLV file made by an authoring tool: VP6 video with MP3 sound,
// played from its folder through the local navigator.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>

#include "base/log.hpp"
#include "base/testing/paths.hpp"
#include "common/url.hpp"
#include "core/streams/net_stream.hpp"
#include "stream_fixture.hpp"

namespace kestrune::test {
namespace real_stream_tests {

using testing::RecordingVideoBackend;
using testing::StreamFixture;
using ::testing::ElementsAre;

// The constructor plays the file and runs the download to its end, so a test starts with the data
// loaded but without a tick taken.
struct FramesWide : StreamFixture {
  std::optional<NetStreamHandle> stream;

  FramesWide() {
    const auto folder = std::filesystem::path(base::testing::fixtures_dir()) / "real" / "video" / "src";
    // Must be in place before play, whose download reads the file through it.
    local = std::make_unique<LocalNavigatorBackend>(folder.string());
    // The movie's address only serves as the base onto which play joins the bare file name.
    root_url = url::from_file_path((folder / "frames_wide.swf").string())->text();
    run([&](StreamContext& ctx) {
      stream = make_stream(ctx.mc);
      net_stream::play(ctx, *stream, "frames_wide.flv");
    });
    run_downloads();
  }
  StreamPlayback& playback() { return *(*stream)->playback; }
  // Ticks of 100 ms until the stream stops (at most `limit`).
  void play_to_end(int limit = 1000) {
    // The limit allows 1000 × 100 ms = 100 s of play. Reaching it ends the loop without an error,
    // so the caller checks playing itself.
    for (int i = 0; i < limit && (*stream)->playing; ++i) run([&](StreamContext& ctx) { net_stream::tick(ctx, *stream, 100); });
  }
};

TEST(FramesWideFlv, RegistersItsVideoFromTheMetadataAndPlaysToTheEnd) {
  FramesWide f;
  ASSERT_FALSE(f.playback().expected_length) << "the download did not complete";
  f.play_to_end();
  EXPECT_FALSE((*f.stream)->playing);
  EXPECT_THAT(f.video.registrations, ElementsAre(RecordingVideoBackend::Registration{5, {600, 400}, VideoCodec::Vp6}));
  EXPECT_EQ(f.video.decoded.size(), 5u);
  ASSERT_TRUE(f.playback().audio);
  EXPECT_EQ(f.playback().audio->format.compression, swf::AudioCompression::Mp3);
  EXPECT_EQ(f.playback().audio->substream.chunk_count(), 97u);
  EXPECT_THAT(f.host.codes(), ::testing::Contains("NetStream.Play.Stop"));
  EXPECT_THAT(f.host.script_data, ::testing::Contains("onMetaData:8"));
}

TEST(FramesWideFlv, TheNullVideoBackendLogsEveryFrame) {
  FramesWide f;
  f.video.fail_decoding = true;
  base::log::Capture log;
  f.play_to_end();
  std::size_t failures = 0;
  for (const auto& record : log.records())
    if (record.message.find("Video decoding isn't supported") != std::string::npos) ++failures;
  EXPECT_EQ(failures, 5u);
}

TEST(FramesWideFlv, SeeksLandOnItsKeyframes) {
  FramesWide f;
  f.run([&](StreamContext& ctx) {
    // No tick has run yet, so the format has to be detected before the seek has a container to
    // work on.
    ASSERT_TRUE(net_stream::detect_format(ctx, *f.stream));
    net_stream::seek(ctx, *f.stream, 1000);
  });
  // Going forward from the start, the seek to 1000 passes the target and lands on the keyframe at
  // 2027. After playing to the end the same target is approached backward, and the keyframe before
  // it, at 27, is taken.
  EXPECT_EQ(f.playback().stream_time, 2027);
  f.play_to_end();
  f.run([&](StreamContext& ctx) { net_stream::seek(ctx, *f.stream, 1000); });
  EXPECT_EQ(f.playback().stream_time, 27);
}

}  // namespace real_stream_tests
}  // namespace kestrune::test
