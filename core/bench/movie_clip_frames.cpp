// Timelines at frame time: one frame of the built-in clock face through the
// player (its clock sprite loops two frames, so every other frame is an
// implicit goto back to frame 1), and a rewind of a 1,000-frame timeline.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "short_tag_writer.hpp"
#include "base/testing/paths.hpp"

namespace movie_clip_frames_bench {

using kestrune::SwfMovie;

std::shared_ptr<const SwfMovie> clock_face() {
  std::ifstream in(OSTREL_CLOCK_FACE_SWF, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto movie = SwfMovie::from_data(bytes, "file:///clock_face.swf");
  if (!movie) return nullptr;
  return std::make_shared<const SwfMovie>(std::move(*movie));
}

void BM_ClockFaceFrame(benchmark::State& state) {
  const auto movie = clock_face();
  if (!movie) {
    state.SkipWithError("the clock face does not load");
    return;
  }
  kestrune::PlayerHandle handle = kestrune::PlayerBuilder().with_movie(movie).build();
  auto player = kestrune::lock_player_or_die(*handle);
  player->run_frame();  // preloads and places everything
  for (auto _ : state) player->run_frame();
}
BENCHMARK(BM_ClockFaceFrame)->Unit(benchmark::kMicrosecond);

// Tags written byte by byte: five empty shapes placed on frame 1, then 1,000
// frames that each move all five (a ratio change) and end with ShowFrame.
using TagWriter = kestrune::test::ShortTagWriter;

constexpr std::uint16_t kFrames = 1000;

std::shared_ptr<const SwfMovie> long_timeline() {
  TagWriter w;
  for (std::uint8_t id = 1; id <= 5; ++id) w.tag(2, {id, 0, 0, 0, 0, 0, 0});
  for (std::uint16_t frame = 1; frame <= kFrames; ++frame) {
    for (std::uint8_t depth = 1; depth <= 5; ++depth) {
      if (frame == 1) {
        w.tag(26, {0x02, depth, 0, depth, 0});  // place character `depth`
      } else {
        w.tag(26, {0x11, depth, 0, static_cast<std::uint8_t>(frame), static_cast<std::uint8_t>(frame >> 8)});
      }
    }
    w.tag(1, {});
  }
  w.tag(0, {});
  auto movie = std::make_shared<SwfMovie>();
  movie->data = std::move(w.bytes);
  movie->header.header.version = 8;
  movie->header.header.num_frames = kFrames;
  movie->header.header.frame_rate = swf::Fixed8::from_raw(50 * 256);
  movie->url = "file:///long.swf";
  return movie;
}

// From the last frame back to the one before it: a rewind scans 999 frames
// and folds 4,995 PlaceObject tags into five commands. The step forward
// again is one frame.
void BM_RewindThousandFrames(benchmark::State& state) {
  kestrune::PlayerHandle handle = kestrune::PlayerBuilder().with_movie(long_timeline()).build();
  auto player = kestrune::lock_player_or_die(*handle);
  player->run_frame();
  auto seek = [&](std::uint16_t frame) {
    player->with_context([&](kestrune::UpdateContext& context) {
      auto display = kestrune::display_object::display_context(context);
      const auto root = context.display_stage->get().children->child_at_depth(0);
      kestrune::MovieClip::expect(*root).seek_frame(display, frame, true);
    });
  };
  seek(kFrames);
  for (auto _ : state) {
    seek(kFrames - 1);
    state.PauseTiming();
    seek(kFrames);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RewindThousandFrames)->Unit(benchmark::kMicrosecond);

}  // namespace movie_clip_frames_bench
