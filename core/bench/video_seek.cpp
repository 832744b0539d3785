// Embedded video seeking: a 1,000-frame stream with a keyframe every 100
// frames, alternating seeks to frames 950 and 50, each decoding from the
// keyframe before it (51 frames). The back end answers at once with a
// one-pixel frame, so the time is the engine's own.
// Goal: under 50 us a seek.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include "core/display_object/display_object.hpp"
#include "core/display_object/video.hpp"
#include "display_fixture.hpp"
#include "fake_video_backend.hpp"
#include "gc/arena.hpp"

namespace video_seek_bench {

using namespace kestrune;

constexpr std::uint16_t kFrames = 1000;

void BM_VideoSeekKeyframes(benchmark::State& state) {
  auto movie = std::make_shared<SwfMovie>();
  movie->header.header.version = 10;
  movie->data.assign(kFrames, 0);
  test::FakeVideoBackend backend;
  backend.width = 1;
  backend.height = 1;
  backend.record_calls = false;
  for (std::uint32_t f = 0; f < kFrames; f += 100) backend.keyframes.insert(f);
  gc::Arena<test::DisplayRoot> arena([&](gc::Mutation& mc) {
    const DisplayObject proto = display_object::make(mc, DisplayObjectKind::Video, movie);
    video::define(mc, proto,
                  swf::DefineVideoStream{.id = 1, .num_frames = kFrames, .width = 320, .height = 240,
                                         .codec = swf::VideoCodec::Vp6});
    for (std::uint16_t f = 0; f < kFrames; ++f)
      video::preload_frame(mc, proto,
                           swf::VideoFrame{.stream_id = 1, .frame_num = f, .data = std::span(movie->data).subspan(f, 1)});
    const DisplayObject copy = display_object::instantiate_copy(mc, proto);
    video::post_instantiation(mc, copy, backend);
    return test::DisplayRoot{.stage = std::nullopt, .kept = {copy}};
  });
  bool far = true;
  for (auto _ : state) {
    arena.mutate([&](gc::Mutation& mc, test::DisplayRoot& root) {
      benchmark::DoNotOptimize(video::seek(mc, root.kept[0], backend, far ? 950 : 50));
    });
    far = !far;
  }
}
BENCHMARK(BM_VideoSeekKeyframes)->Unit(benchmark::kMicrosecond);

}  // namespace video_seek_bench
