/*
 * Builds players whose clock, sound, log and renderer are under the test's control, and reaches
 * into a built player to queue AVM1 code or ask whether AVM1 has halted. What the backends see
 * goes to one log shared with the returned TestPlayer.
 */
#include "player_fixture.hpp"

#include <cmath>

#include "core/player/wiring/display_hooks.hpp"

namespace kestrune::testing {

TestPlayer make_test_player(const std::function<void(PlayerBuilder&)>& configure,
                            std::shared_ptr<base::ManualClock> clock) {
  if (!clock) clock = std::make_shared<base::ManualClock>();
  // The handle stays null until the build below fills it in.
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
  // Runs after the defaults are set, so a test can replace them.
  if (configure) configure(builder);
  test.handle = builder.build();
  return test;
}

void queue_avm1_on_root(const PlayerHandle& handle, const SwfSlice& code) {
  lock_player_or_die(*handle)->with_context([&](UpdateContext& context) {
    DisplayContext display = display_object::display_context(context);
    // The root is looked up at depth 0 of the stage and dereferenced unchecked, so the player must
    // already have a root clip there.
    const DisplayObject root = *context.display_stage->get().children->child_at_depth(0);
    context.hooks.display.queue_avm1_action(display, root, code);
  });
}

bool avm1_halted(const PlayerHandle& handle) {
  bool out = false;
  lock_player_or_die(*handle)->with_context([&](UpdateContext& context) { out = context.avm1.halted(); });
  return out;
}

}  // namespace kestrune::testing
