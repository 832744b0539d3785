// One player tick of a net stream playing a 100 MB FLV file without audio,
// its download still running, at 60 ticks a second: 4 KB video frames at
// 25 frames a second (argument 40, the interval in milliseconds), and 1 KB
// frames one per millisecond (argument 1). Goal: under 50 us per tick,
// whatever the size of the buffer beyond the tags that are due.
#include <benchmark/benchmark.h>

#include "core/audio/sound_owners.hpp"
#include "core/streams/net_stream.hpp"
#include "core/streams/stream_context.hpp"
#include "core/streams/stream_manager.hpp"
#include "flv_writer.hpp"
#include "gc/arena.hpp"

namespace net_stream_bench {

using namespace kestrune;

// Decodes every frame into nothing, without a log record per frame.
class FrameSink final : public NullVideoBackend {
public:
  base::Result<DecodedVideoFrame, VideoError> decode_video_stream_frame(VideoStreamHandle,
                                                                        const EncodedFrame&) override {
    return DecodedVideoFrame{};
  }
};


struct Root {
  StreamManager streams;
  std::optional<NetStreamHandle> stream;
  void trace(gc::Tracer& tracer) const {
    streams.trace(tracer);
    tracer.trace(stream);
  }
};

// Keyframes every second; `interval_ms` apart, `frame_size` bytes each.
std::vector<std::uint8_t> audioless_file(std::size_t bytes, std::uint32_t interval_ms, std::size_t frame_size) {
  kestrune::testing::FlvWriter flv(1);
  const std::vector<std::uint8_t> frame(frame_size, 0x5a);
  for (std::uint32_t t = 0; flv.size() < bytes; t += interval_ms) flv.video(t, t % 1000 == 0 ? 1 : 2, 4, frame);
  return flv.bytes();
}

void BM_NetStreamTick100MB(benchmark::State& state) {
  const auto interval = static_cast<std::uint32_t>(state.range(0));
  const std::size_t frame_size = interval == 1 ? 1024 : 4096;
  std::vector<std::uint8_t> file = audioless_file(100u << 20, interval, frame_size);
  NullAudioBackend audio;
  AudioManager audio_manager;
  const DisplayListSoundOwners owners;
  FrameSink video;
  NullNavigatorBackend navigator;
  NullUiBackend ui;
  NullStreamHost host;
  bool redraw = false;
  gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    root.stream = net_stream::make(mc, std::monostate{});
    (*root.stream)->playback->buffer.append(file);
    (*root.stream)->playback->expected_length = std::size_t{200} << 20;
    NetStreamHandle::write(mc, *root.stream).playing = true;
  });
  constexpr double kTickMs = 1000.0 / 60;
  const double media_ms = static_cast<double>((100u << 20) / (frame_size + 26) * interval);
  for (auto _ : state) {
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      StreamContext context{mc, root.streams, audio, audio_manager, owners, video, navigator, ui, "", redraw, host};
      StreamPlayback& playback = *(*root.stream)->playback;
      // Back to the start before the media runs out.
      if (playback.stream_time > media_ms - 100) {
        playback.stream_time = 0;
        playback.read_offset = 9;
      }
      net_stream::tick(context, *root.stream, kTickMs);
    });
  }
}
BENCHMARK(BM_NetStreamTick100MB)->Arg(40)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace net_stream_bench
