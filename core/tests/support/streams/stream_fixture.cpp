/*
 * The fakes note what they are told in plain vectors and answer at once with fixed results, so a
 * test steers them through their flags and reads the vectors afterwards. A download link leads
 * back into the fixture: it fetches through the active navigator, and each update runs in a
 * mutation and context of its own. A stream from playing_stream needs no link, since its bytes go
 * straight into the playback buffer before it is activated.
 */
#include "stream_fixture.hpp"

#include <fmt/format.h>

namespace kestrune::testing {

namespace {

// What a script object handle points at in these tests.
struct ScriptStandIn final : gc::Object {
  void trace(gc::Tracer&) const override {}
};

class FixtureLink final : public DownloadLink {
public:
  FixtureLink(StreamFixture& fixture, NetStreamHandle stream) : fixture_(fixture), stream_(stream) {}
  // The navigator is looked up on each fetch, so setting `local` also redirects links that already
  // exist.
  FetchFuture fetch(Request request) override { return fixture_.active_navigator().fetch(std::move(request)); }
  void update(const std::function<void(StreamContext&, NetStreamHandle)>& step) override {
    fixture_.run([&](StreamContext& context) { step(context, stream_); });
  }

private:
  StreamFixture& fixture_;
  // The fixture's arena is never collected while a test runs.
  NetStreamHandle stream_;
};

}  // namespace

base::Result<VideoStreamHandle, VideoError> RecordingVideoBackend::register_video_stream(
    std::uint32_t frames, std::pair<std::uint16_t, std::uint16_t> size, VideoCodec codec, VideoDeblocking) {
  // A forced failure returns before anything is recorded, so `registrations` holds successes only.
  if (fail_registration) return std::unexpected(VideoError(VideoError::UnsupportedCodec{codec}));
  registrations.push_back({frames, size, codec});
  // The slot index is the registration's position in the vector: the third one gets index 2.
  return VideoStreamHandle{SlotKey{static_cast<std::uint32_t>(registrations.size() - 1), 1}};
}

base::Result<void, VideoError> RecordingVideoBackend::configure_video_stream_decoder(
    VideoStreamHandle, std::span<const std::uint8_t> config) {
  configurations.emplace_back(config.begin(), config.end());
  return {};
}

base::Result<FrameDependency, VideoError> RecordingVideoBackend::preload_video_stream_frame(VideoStreamHandle,
                                                                                           const EncodedFrame& frame) {
  preloaded.push_back(frame.frame_id);
  return FrameDependency::None;
}

base::Result<DecodedVideoFrame, VideoError> RecordingVideoBackend::decode_video_stream_frame(
    VideoStreamHandle, const EncodedFrame& frame) {
  // A failed decode records nothing, which keeps `decoded` and `decoded_data` in step, index for
  // index.
  if (fail_decoding) return std::unexpected(VideoError(VideoError::NoDecoder{}));
  decoded.push_back(frame.frame_id);
  decoded_data.emplace_back(frame.data.begin(), frame.data.end());
  return DecodedVideoFrame{1, 1, {0, 0, 0, 255}};
}

void RecordingStreamHost::deliver_status(StreamContext& context, NetStreamHandle stream,
                                         std::span<const StatusPair> pairs) {
  std::string text;
  std::string code;
  for (const StatusPair& pair : pairs) {
    if (!text.empty()) text += ",";
    text += fmt::format("{}={}", pair.key, pair.value);
    // If a report repeats the key, the last code wins; without one the handler gets an empty
    // string.
    if (pair.key == "code") code = pair.value;
  }
  statuses.push_back(text);
  // The handler runs last, so reports it causes are listed after the one it is handling.
  if (on_status) on_status(context, stream, code);
}

std::vector<std::string> RecordingStreamHost::codes() const {
  std::vector<std::string> out;
  for (const std::string& status : statuses) {
    const auto at = status.find("code=");
    const auto end = status.find(',', at);
    // The 5 skips "code=". In "code=A.B,level=status" the comma is at 8, so 8 - 0 - 5 = 3
    // characters are kept; without a comma the rest is taken.
    out.push_back(status.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5));
  }
  return out;
}

void RecordingStreamHost::deliver_script_data(StreamContext& context, NetStreamHandle stream, std::string_view name,
                                              const flv::Value& value) {
  // Only the index of the variant alternative is kept, not the value's content.
  script_data.push_back(fmt::format("{}:{}", name, value.data.index()));
  if (on_script_data) on_script_data(context, stream, name);
}

std::unique_ptr<DownloadLink> RecordingStreamHost::download_link(StreamContext&, NetStreamHandle stream) {
  return std::make_unique<FixtureLink>(fixture_, stream);
}

StreamContext StreamFixture::context(gc::Mutation& mc) {
  return StreamContext{mc, streams, audio, audio_manager, owners, video, active_navigator(), ui, root_url, redraw_needed, host};
}

NetStreamHandle StreamFixture::make_stream(gc::Mutation& mc, bool avm2) {
  const gc::Gc<gc::Object> object = mc.make<ScriptStandIn>();
  if (avm2) {
    const NetStreamHandle stream = net_stream::make(mc, std::monostate{});
    // An AS3 object is attached after creation, whereas an AVM1 object is passed to make itself.
    net_stream::set_avm2_object(mc, stream, Avm2ObjectHandle(0, object));
    return stream;
  }
  return net_stream::make(mc, Avm1ObjectHandle(0, object));
}

NetStreamHandle StreamFixture::playing_stream(StreamContext& context, const std::vector<std::uint8_t>& bytes,
                                              bool avm2) {
  const NetStreamHandle stream = make_stream(context.mc, avm2);
  std::vector<std::uint8_t> copy = bytes;
  stream->playback->buffer.append(copy);
  // With no expected length left, the buffered bytes count as the complete download.
  stream->playback->expected_length.reset();
  NetStreamHandle::write(context.mc, stream).playing = true;
  context.streams.activate(stream);
  return stream;
}

}  // namespace kestrune::testing
