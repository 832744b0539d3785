// A net stream's record and what scripts do to it directly: play, appended
// data, status reports and the attachment of its sound to a clip.
#include "core/streams/net_stream.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/log.hpp"
#include "common/url.hpp"
#include "core/audio/audio_manager.hpp"
#include "core/streams/stream_context.hpp"
#include "core/streams/stream_manager.hpp"
#include "streams/flv_tags.hpp"

namespace kestrune {

// A collected handle held by the record must be traced here, or its object could be freed while
// the stream still refers to it.
void NetStream::trace(gc::Tracer& tracer) const {
  tracer.trace(script_object);
  tracer.trace(avm2_client);
  tracer.trace(attached_clip);
}

namespace net_stream {

namespace {

// Setting a field of the record goes through this with the mutation token. What lies behind the
// playback pointer, such as the buffer or the queued seek, is changed directly.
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
  // Without this the next audio tag would add to the old substream. Now it builds a new one, from
  // which tick starts a sound for the clip attached by then.
  playback.audio.reset();
}

}  // namespace

void stop_stream_sound(StreamContext& context, StreamPlayback& playback) {
  // The handle is cleared as it is read, so a second call finds nothing to stop.
  if (const auto instance = std::exchange(playback.sound_instance, std::nullopt))
    audio::stop_instance(context.audio_manager, context.audio, *instance);
  playback.audio.reset();
}

NetStreamHandle make(gc::Mutation& mc, StreamScriptObject script_object) {
  return mc.make<NetStream>(script_object);
}

// The stream object also becomes its own client, replacing any client set before.
void set_avm2_object(gc::Mutation& mc, NetStreamHandle stream, Avm2ObjectHandle object) {
  NetStream& record = write(mc, stream);
  record.script_object = object;
  record.avm2_client = object;
}

// Without a name nothing is loaded or reset: the present record goes on from where it stands, and
// the start status is still sent.
void play(StreamContext& context, NetStreamHandle stream, std::optional<std::string_view> name) {
  if (name) {
    std::string url = resolve_name(context.root_url, *name);
    // The request copies the URL, because the next statement moves the string away.
    Request request{url, NavigationMethod::Get, std::nullopt, {}};
    *stream->url.borrow_mut(context.mc, stream) = std::move(url);
    // This has to come before the record is replaced, as the new record knows nothing of the old
    // sound and could not stop it.
    stop_stream_sound(context, *stream->playback);
    // The old buffer and any video stream registered for it go with the record.
    write(context.mc, stream).playback = std::make_shared<StreamPlayback>();
    // Called once the new record is in place, so that the load does not start out with the old
    // one.
    context.navigator.spawn_future(start_load(context, stream, std::move(request)));
  }
  // The state is set before the status is sent, since a handler may pause or play the stream again
  // and its choice must be the last.
  write(context.mc, stream).playing = true;
  context.streams.activate(stream);
  const StatusPair start[] = {{"code", "NetStream.Play.Start"}, {"level", "status"}};
  trigger_status_event(context, stream, start);
}

// The playing flag is left alone, so a paused stream is activated here but taken off the list
// again by its next tick.
void append_data(StreamContext& context, NetStreamHandle stream, std::vector<std::uint8_t>& bytes) {
  stream->playback->buffer.append(bytes);
  context.streams.activate(stream);
  const StatusPair full[] = {{"code", "NetStream.Buffer.Full"}, {"level", "status"}};
  trigger_status_event(context, stream, full);
}

// The stream stays on the active list until its next tick, which carries out any queued seek and
// then deactivates it.
void pause(StreamContext& context, NetStreamHandle stream) {
  write(context.mc, stream).playing = false;
  const StatusPair paused[] = {{"description", "Pausing"}, {"level", "status"}, {"code", "NetStream.Pause.Notify"}};
  trigger_status_event(context, stream, paused);
}

void resume(StreamContext& context, NetStreamHandle stream) {
  write(context.mc, stream).playing = true;
  context.streams.activate(stream);
}

// Unlike pause, this sends no status in either direction.
void toggle_pause(StreamContext& context, NetStreamHandle stream) {
  const bool playing = !stream->playing;
  write(context.mc, stream).playing = playing;
  if (playing) context.streams.activate(stream);
}

namespace {

// Whole milliseconds toward zero; negative and NaN give 0, the too large
// the largest.
std::uint64_t whole_milliseconds(double target_ms) {
  // Written as a negation because comparisons with NaN are false: a test for "<= 0" would let NaN
  // through to the cast.
  if (!(target_ms > 0)) return 0;
  // 2^64, the first double past the range.
  constexpr double kLimit = 18446744073709551616.0;
  // Converting a double outside the integer's range is undefined, so the limit is tested before
  // the cast. Within it, 1234.9 becomes 1234.
  if (target_ms >= kLimit) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(target_ms);
}

}  // namespace

// Only the last target queued before a tick is kept. Activating the stream lets even a paused one
// seek, since tick takes the queued target before it looks at the playing flag.
void queue_seek(StreamContext& context, NetStreamHandle stream, double target_ms, bool notify) {
  stream->playback->queued_seek = target_ms;
  context.streams.activate(stream);
  if (!notify) return;
  // Only the text is cut to whole milliseconds; the queued target keeps its fraction.
  const std::string description = fmt::format("Start Seeking {}", whole_milliseconds(target_ms));
  const StatusPair seeking[] = {
      {"description", description}, {"level", "status"}, {"code", "NetStream.SeekStart.Notify"}};
  trigger_status_event(context, stream, seeking);
}

std::size_t bytes_loaded(NetStreamHandle stream) { return stream->playback->buffer.len(); }

// Never less than what is loaded: with 1000 expected, 400 loaded bytes give 1000 and 1200 give
// 1200. With no expected length the loaded size is the total.
std::size_t bytes_total(NetStreamHandle stream) {
  const StreamPlayback& playback = *stream->playback;
  const std::size_t loaded = playback.buffer.len();
  return playback.expected_length && *playback.expected_length > loaded ? *playback.expected_length : loaded;
}

// The handler may run script that replaces stream->playback, so a caller must not assume the
// record is the same afterwards.
void trigger_status_event(StreamContext& context, NetStreamHandle stream, std::span<const StatusPair> pairs) {
  if (std::holds_alternative<std::monostate>(stream->script_object)) return;
  context.host.deliver_status(context, stream, pairs);
}

// The old sound is dealt with before the clip changes, because start_sound takes a sound's owner
// from attached_clip at the time it starts.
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
