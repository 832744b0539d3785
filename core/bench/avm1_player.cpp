// The script machine inside a player: building a player (both global
// environments and the built-in movie), and a frame whose end drains one
// queued frame script that sets a clip's rotation, as the clock face does.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/avm1/display_list_host.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "one_frame_movie.hpp"

namespace avm1_player_bench {

using namespace kestrune;

void BM_BuildPlayerWithAvm1(benchmark::State& state) {
  for (auto _ : state) {
    PlayerHandle handle = PlayerBuilder().with_movie(testing::one_frame_movie(50, 8)).build();
    benchmark::DoNotOptimize(handle.get());
  }
}
BENCHMARK(BM_BuildPlayerWithAvm1)->Unit(benchmark::kMicrosecond);

// hand._rotation = 90 (push "hand"; GetVariable; push "_rotation", 90; SetMember; End)
std::shared_ptr<const SwfMovie> rotation_script() {
  auto movie = std::make_shared<SwfMovie>();
  movie->header.header.version = 8;
  movie->data = {0x96, 0x06, 0x00, 0x00, 'h', 'a', 'n', 'd',  0x00, 0x1C, 0x96, 0x10, 0x00, 0x00, '_', 'r',
                 'o',  't',  'a',  't',  'i', 'o', 'n', 0x00, 0x07, 90,   0x00, 0x00, 0x00, 0x4F, 0x00};
  return movie;
}

void BM_FrameWithQueuedScript(benchmark::State& state) {
  PlayerHandle handle = PlayerBuilder().with_movie(testing::one_frame_movie(50, 8)).build();
  auto player = lock_player_or_die(*handle);
  const auto script_movie = rotation_script();
  const SwfSlice code(script_movie, 0, script_movie->data.size());
  player->with_context([&](UpdateContext& context) {
    DisplayContext display = display_object::display_context(context);
    const DisplayObject root = *context.display_stage->get().children->child_at_depth(0);
    const DisplayObject hand = MovieClip::new_empty(context.mc, root.get().movie).as_display_object();
    ::kestrune::display_object::set_name(context.mc, hand, wstr::WString::from_utf8_parts("hand"));
    display_object::replace_at_depth(display, root, hand, 1);
  });
  for (auto _ : state) {
    player->with_context([&](UpdateContext& context) {
      DisplayContext display = display_object::display_context(context);
      context.hooks.display.queue_avm1_action(display, *context.display_stage->get().children->child_at_depth(0), code);
    });
    player->run_frame();
  }
}
BENCHMARK(BM_FrameWithQueuedScript)->Unit(benchmark::kMicrosecond);

}  // namespace avm1_player_bench
