// A net stream's record and what scripts do to it directly: play, appended
// data, status reports and the attachment of its sound to a clip.
#include "core/streams/net_stream.hpp"

#include <utility>

#include "base/log.hpp"
#include "common/url.hpp"
#include "core/audio/audio_manager.hpp"
#include "core/streams/stream_context.hpp"
#include "core/streams/stream_manager.hpp"
#include "streams/flv_tags.hpp"

namespace kestrune {

void NetStream::trace(gc::Tracer& tracer) const {
  tracer.trace(script_object);
  tracer.trace(avm2_client);
  tracer.trace(attached_clip);
}

namespace net_stream {

namespace {

NetStream& write(gc::Mutation& mc, NetStreamHandle stream) { return NetStreamHandle::write(mc, stream); }

// The name joined onto the root movie's URL; the name itself when either
// does not parse.
std::string resolve_name(std::string_view root_url, std::string_view name) {
  if (url::parse_absolute(root_url)) {
    if (auto joined = url::join(root_url, name)) return joined->text();
  }
  return std::string(name);
}

// The attachment's first two steps: the sound stopped (only the first list
// entry with its handle), the audio state reset.
void reset_audio(StreamContext& context, NetStreamHandle stream) {
  StreamPlayback& playback = *stream->playback;
  if (const auto instance = std::exchange(playback.sound_instance, std::nullopt)) {
    if (const auto at = context.audio_manager.find(*instance)) {
      context.audio.stop_sound(*instance);
      context.audio_manager.remove_at(*at);
    }
  }
  playback.audio.reset();
}

}  // namespace

void stop_stream_sound(StreamContext& context, StreamPlayback& playback) {
  if (const auto instance = std::exchange(playback.sound_instance, std::nullopt))
    audio::stop_instance(context.audio_manager, context.audio, *instance);
  playback.audio.reset();
}

NetStreamHandle make(gc::Mutation& mc, StreamScriptObject script_object) {
  return mc.make<NetStream>(script_object);
}

void set_avm2_object(gc::Mutation& mc, NetStreamHandle stream, Avm2ObjectHandle object) {
  NetStream& record = write(mc, stream);
  record.script_object = object;
  record.avm2_client = object;
}

void play(StreamContext& context, NetStreamHandle stream, std::optional<std::string_view> name) {
  if (name) {
    std::string url = resolve_name(context.root_url, *name);
    Request request{url, NavigationMethod::Get, std::nullopt, {}};
    *stream->url.borrow_mut(context.mc, stream) = std::move(url);
    stop_stream_sound(context, *stream->playback);
    // The old buffer and any video stream registered for it go with the record.
    write(context.mc, stream).playback = std::make_shared<StreamPlayback>();
    context.navigator.spawn_future(start_load(context, stream, std::move(request)));
  }
  write(context.mc, stream).playing = true;
  context.streams.activate(stream);
  const StatusPair start[] = {{"code", "NetStream.Play.Start"}, {"level", "status"}};
  trigger_status_event(context, stream, start);
}

void append_data(StreamContext& context, NetStreamHandle stream, std::vector<std::uint8_t>& bytes) {
  stream->playback->buffer.append(bytes);
  context.streams.activate(stream);
  const StatusPair full[] = {{"code", "NetStream.Buffer.Full"}, {"level", "status"}};
  trigger_status_event(context, stream, full);
}

void trigger_status_event(StreamContext& context, NetStreamHandle stream, std::span<const StatusPair> pairs) {
  if (std::holds_alternative<std::monostate>(stream->script_object)) return;
  context.host.deliver_status(context, stream, pairs);
}

void attach_audio(StreamContext& context, NetStreamHandle stream, DisplayObject clip) {
  reset_audio(context, stream);
  write(context.mc, stream).attached_clip = clip;
}

void detach_audio(StreamContext& context, NetStreamHandle stream) {
  reset_audio(context, stream);
  write(context.mc, stream).attached_clip.reset();
}

}  // namespace net_stream

}  // namespace kestrune
