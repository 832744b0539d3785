// 1,000 AS3 buttons placed in one SWF 10 frame, each with a clip as its up
// state: each builds its states and runs a frame pass of its own over the
// whole stage. On a later frame the buttons are constructed in the frame's
// construct phase, so the passes nest (at most eight run); on the first
// frame each is constructed as it is placed, one pass after another. The
// frames without buttons run beside them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "swf/write/swf_file.hpp"

namespace avm2_buttons_bench {

using namespace kestrune;

// Sprite 1 (one empty frame) shows in every state of button 2, placed at
// depths 1 to `count` on the last of `frames` frames.
std::shared_ptr<const SwfMovie> buttons_movie(int count, std::uint16_t frames) {
  std::vector<swf::Tag> tags;
  tags.emplace_back(swf::FileAttributes(swf::FileAttributes::IS_ACTION_SCRIPT_3));
  swf::DefineSprite sprite{.id = 1, .num_frames = 1, .tags = {}};
  sprite.tags.emplace_back(swf::ShowFrame{});
  tags.emplace_back(std::move(sprite));
  swf::DefineButton2 button;
  button.version = 2;
  button.id = 2;
  button.records.push_back(swf::ButtonRecord{.states = 0x0F, .id = 1, .depth = 1});
  tags.emplace_back(std::move(button));
  for (std::uint16_t frame = 1; frame < frames; ++frame) tags.emplace_back(swf::ShowFrame{});
  for (int depth = 1; depth <= count; ++depth) {
    swf::PlaceObject place;
    place.version = 2;
    place.action = swf::PlaceObjectAction::place(2);
    place.depth = static_cast<std::uint16_t>(depth);
    tags.emplace_back(std::move(place));
  }
  tags.emplace_back(swf::ShowFrame{});
  const swf::Header header{.compression = swf::Compression::None,
                           .version = 10,
                           .stage_size = {swf::Twips(0), swf::Twips(4000), swf::Twips(0), swf::Twips(4000)},
                           .frame_rate = swf::Fixed8::from_raw(24 * 256),
                           .num_frames = frames};
  auto bytes = swf::write::write_swf(header, tags);
  if (!bytes) return nullptr;
  auto movie = SwfMovie::from_data(*bytes, "file:///buttons.swf");
  if (!movie) return nullptr;
  return std::make_shared<const SwfMovie>(std::move(*movie));
}

void BM_ButtonsMadeInTheFirstFrame(benchmark::State& state) {
  const auto movie = buttons_movie(static_cast<int>(state.range(0)), 1);
  if (!movie) {
    state.SkipWithError("the movie was not written");
    return;
  }
  for (auto _ : state) {
    PlayerHandle handle = PlayerBuilder().with_movie(movie).build();
    auto player = lock_player_or_die(*handle);
    player->run_frame();
  }
  state.counters["buttons"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ButtonsMadeInTheFirstFrame)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ButtonsMadeInALaterFrame(benchmark::State& state) {
  const auto movie = buttons_movie(static_cast<int>(state.range(0)), 2);
  if (!movie) {
    state.SkipWithError("the movie was not written");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    PlayerHandle handle = PlayerBuilder().with_movie(movie).build();
    auto player = lock_player_or_die(*handle);
    player->run_frame();
    state.ResumeTiming();
    player->run_frame();
  }
  state.counters["buttons"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ButtonsMadeInALaterFrame)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace avm2_buttons_bench
