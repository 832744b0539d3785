#include "player_fixture.hpp"

#include <cmath>

namespace kestrune::testing {

TestPlayer make_test_player(const std::function<void(PlayerBuilder&)>& configure,
                            std::shared_ptr<base::ManualClock> clock) {
  if (!clock) clock = std::make_shared<base::ManualClock>();
  TestPlayer test{std::move(clock), std::make_shared<BackendLog>(), nullptr};
  PlayerBuilder builder;
  auto log = test.log;
  builder.with_clock(*test.clock)
      .with_audio(std::make_unique<RecordingAudioBackend>(log))
      .with_log(std::make_unique<RecordingLogBackend>(log))
      .with_renderer(RenderSeam{
          .submit_frame = [log](const RenderRequest& request) { log->backgrounds.push_back(request.background); },
          .set_quality = [log](StageQuality quality) { log->qualities.push_back(quality); },
          .set_viewport_dimensions = {},
      });
  if (configure) configure(builder);
  test.handle = builder.build();
  return test;
}

}  // namespace kestrune::testing
