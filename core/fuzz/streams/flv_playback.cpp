// Net-stream playback of any bytes: the input arrives in two halves (a
// download in progress, then complete), played by ticks of several lengths
// with seeks forward, back, negative and not a number in between. Invariant:
// no crash, no hang, and the read offset stays within reach of the buffer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/audio/sound_owners.hpp"
#include "core/streams/net_stream.hpp"
#include "core/streams/stream_context.hpp"
#include "core/streams/stream_manager.hpp"
#include "gc/arena.hpp"

namespace {

using namespace kestrune;


struct Root {
  StreamManager streams;
  void trace(gc::Tracer& tracer) const { streams.trace(tracer); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  NullAudioBackend audio;
  AudioManager audio_manager;
  const DisplayListSoundOwners owners;
  NullVideoBackend video;
  NullNavigatorBackend navigator;
  NullUiBackend ui;
  NullStreamHost host;
  bool redraw = false;
  gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    StreamContext context{mc, root.streams, audio, audio_manager, owners, video, navigator, ui, "", redraw, host};
    const NetStreamHandle stream = net_stream::make(mc, std::monostate{});
    StreamPlayback& playback = *stream->playback;
    std::vector<std::uint8_t> first(data, data + size / 2);
    std::vector<std::uint8_t> second(data + size / 2, data + size);
    net_stream::play(context, stream, std::nullopt);
    net_stream::append_data(context, stream, first);
    playback.expected_length = size;
    const double steps[] = {0, 16.7, 1000, 40, 1e9};
    for (double dt : steps) net_stream::tick(context, stream, dt);
    net_stream::append_data(context, stream, second);
    playback.expected_length.reset();
    const double seeks[] = {1000, 0, -5, std::nan(""), 1e12, 2000};
    for (double target : seeks) {
      net_stream::seek(context, stream, target);
      net_stream::tick(context, stream, 33);
      if (playback.read_offset > size && playback.read_offset - size > (std::size_t{1} << 33)) std::abort();
      NetStreamHandle::write(mc, stream).playing = true;
    }
  });
  return 0;
}
