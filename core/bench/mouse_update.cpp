// The mouse update the screensaver runs after every frame and mutation, on
// the clock face with nothing changed: the re-pick at the mouse position
// over the face's display tree and the hover and cursor bookkeeping.
#include <benchmark/benchmark.h>

#include "core/player/builder.hpp"
#include "core/player/mouse_update.hpp"
#include "core/player/player.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "preload_fixture.hpp"

namespace mouse_update_bench {

using namespace kestrune;

// The clock face after `frames` frames; none (the benchmark skipped) when
// it cannot be read.
PlayerHandle clock_face_player(benchmark::State& state, int frames) {
  const auto movie = test::load_movie(OSTREL_CLOCK_FACE_SWF);
  if (!movie) {
    state.SkipWithError("the built-in clock face cannot be read");
    return nullptr;
  }
  PlayerHandle handle = PlayerBuilder().with_movie(movie).with_viewport_dimensions(550, 400, 1.0).build();
  auto player = lock_player_or_die(*handle);
  for (int frame = 0; frame < frames; ++frame) player->run_frame();
  return handle;
}

// One update per iteration, inside its own update context as the player
// runs it; the mouse at (0, 0), where the screensaver keeps it (argument 0),
// or over the clock's middle, where its hands and faces lie (argument 1).
void BM_UpdateMouseStateClockFace(benchmark::State& state) {
  PlayerHandle handle = clock_face_player(state, 3);
  if (!handle) return;
  auto player = lock_player_or_die(*handle);
  const TwipsPoint at = state.range(0) == 0 ? TwipsPoint{0, 0} : TwipsPoint{5500, 4000};
  player->with_context([&](UpdateContext& context) { context.mouse_position = at; });
  bool handled = false;
  for (auto _ : state) {
    const bool redraw = player->with_context(
        [&](UpdateContext& context) { return player::update_mouse_state(context, {}, handled); });
    benchmark::DoNotOptimize(redraw);
  }
}
BENCHMARK(BM_UpdateMouseStateClockFace)->Arg(0)->Arg(1);

// What each display-list step of an update (a focus change, a clip event's
// delivery, a frame phase) pays before it starts: one display context over
// the player's update context, every display hook installed.
void BM_DisplayContextOverPlayer(benchmark::State& state) {
  PlayerHandle handle = clock_face_player(state, 1);
  if (!handle) return;
  auto player = lock_player_or_die(*handle);
  player->with_context([&](UpdateContext& context) {
    for (auto _ : state) {
      DisplayContext display = display_object::display_context(context);
      benchmark::DoNotOptimize(&display);
    }
  });
  state.counters["context_bytes"] = static_cast<double>(sizeof(DisplayContext));
}
BENCHMARK(BM_DisplayContextOverPlayer);

}  // namespace mouse_update_bench
