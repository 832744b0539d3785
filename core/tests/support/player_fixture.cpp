/*
 * Supplies a minimal one-frame movie and a player on a manual clock whose backends write to a log
 * the test shares.
 */
#include "player_fixture.hpp"

#include <cmath>

namespace kestrune::testing {

std::shared_ptr<const SwfMovie> one_frame_movie(double frame_rate, std::uint8_t version, bool as3) {
  auto movie = std::make_shared<SwfMovie>();
  movie->header.header.version = version;
  movie->header.header.num_frames = 1;
  // The 8.8 word is the rate times 256, rounded: 12.5 becomes 3200 and 24 becomes 6144. Rates must
  // stay below 128, since 128 gives 32768, one past the largest int16.
  movie->header.header.frame_rate = swf::Fixed8::from_raw(static_cast<std::int16_t>(std::lround(frame_rate * 256.0)));
  movie->header.file_attributes = swf::FileAttributes(as3 ? swf::FileAttributes::IS_ACTION_SCRIPT_3 : 0);
  movie->data = {0x00, 0x00};  // the End tag
  movie->url = "file:///movie.swf";
  return movie;
}

TestPlayer make_test_player(const std::function<void(PlayerBuilder&)>& configure,
                            std::shared_ptr<base::ManualClock> clock) {
  if (!clock) clock = std::make_shared<base::ManualClock>();
  TestPlayer test{std::move(clock), std::make_shared<BackendLog>(), nullptr};
  PlayerBuilder builder;
  // The backends and the render lambdas each hold their own share of the log, so it lives as long
  // as any of them.
  auto log = test.log;
  builder.with_clock(*test.clock)
      .with_audio(std::make_unique<RecordingAudioBackend>(log))
      .with_log(std::make_unique<RecordingLogBackend>(log))
      .with_renderer(RenderSeam{
          .submit_frame = [log](const RenderRequest& request) { log->backgrounds.push_back(request.background); },
          .set_quality = [log](StageQuality quality) { log->qualities.push_back(quality); },
          .set_viewport_dimensions = {},
      });
  // An empty function is skipped; otherwise it sees the defaults already set and may change them
  // before the build.
  if (configure) configure(builder);
  test.handle = builder.build();
  return test;
}

}  // namespace kestrune::testing
