#pragma once
// The engine record of one net stream: a progressively downloaded FLV file
// that an AVM1 NetStream or an AS3 flash.net.NetStream plays. The stream
// lives in the arena (its script object, the attached clip and the AS3
// client are traced); its playback record, which holds no arena handles, is
// shared so that a tick can keep the record it started with while a status
// handler replaces it with play().
//
// Everything here runs on the player's thread, inside an update, through a
// StreamContext (stream_context.hpp).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/shared_buffer.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/script_handle.hpp"
#include "core/display_object/video.hpp"
#include "core/loader/task.hpp"
#include "core/runtime/backend/audio.hpp"
#include "core/runtime/backend/navigator.hpp"
#include "core/runtime/backend/video.hpp"
#include "core/runtime/borrow_cell.hpp"
#include "flv/header.hpp"
#include "gc/gc.hpp"
#include "swf/definitions/sound.hpp"

namespace kestrune {

struct StreamContext;

// The container once recognised: only FLV is played.
struct FlvContainer {
  flv::Header header;
  // Registered from the file's metadata, or at the first video tag.
  std::optional<VideoStreamHandle> video_stream;
  // The number of the next video frame.
  std::uint32_t frame_id = 0;
};

// The stream's sound: its audio tag bodies as chunks of the download buffer,
// with the format of the tag that started it.
struct StreamAudio {
  Substream substream;
  swf::SoundFormat format;
  std::optional<std::vector<std::uint8_t>> aac_config;
};

// One play() of the stream: the file as downloaded so far and where playback
// stands in it.
struct StreamPlayback {
  StreamPlayback() = default;

  // None until the data's signature was read.
  std::optional<FlvContainer> container;
  Buffer buffer;
  // The length the server announced (0 before it answers); none once the
  // download delivered its last chunk, which playback takes as complete.
  std::optional<std::size_t> expected_length = 0;
  // Milliseconds; the next tick seeks there.
  std::optional<double> queued_seek;
  // The buffer position of the next tag playback reads.
  std::size_t read_offset = 0;
  // The furthest position playback has read. Before the container is known,
  // any non-zero value means detection failed for good.
  std::size_t preload_offset = 0;
  // Milliseconds of media played.
  double stream_time = 0;
  std::optional<StreamAudio> audio;
  std::optional<SoundInstanceHandle> sound_instance;
};

// The script object a stream reports to; none for a stream made by the engine.
using StreamScriptObject = std::variant<std::monostate, Avm1ObjectHandle, Avm2ObjectHandle>;

// One (key, value) pair of a status report's info object.
struct StatusPair {
  std::string_view key;
  std::string_view value;
};

// A video attached to the stream shows its last decoded frame.
class NetStream final : public VideoFrameSource {
public:
  explicit NetStream(StreamScriptObject script_object)
      : script_object(script_object), playback(std::make_shared<StreamPlayback>()) {}

  // The last decoded video frame, for the Video objects that show the stream.
  BorrowCell<std::shared_ptr<const DecodedVideoFrame>> last_frame;
  // The URL play() resolved, for the report of an unsupported container.
  BorrowCell<std::optional<std::string>> url;
  // Fixed once the script machine made its object.
  StreamScriptObject script_object;
  // AS3 only: where script data is delivered; the stream's own object at first.
  std::optional<Avm2ObjectHandle> avm2_client;
  std::shared_ptr<StreamPlayback> playback;
  // Seconds; kept for the script properties, playback does not read it.
  double buffer_time = 0.1;
  // The clip the sound plays through (MovieClip.attachAudio).
  std::optional<DisplayObject> attached_clip;
  bool playing = false;

  void trace(gc::Tracer& tracer) const override;
  std::shared_ptr<const DecodedVideoFrame> latest_video_frame() const override { return *last_frame.borrow(); }
};

using NetStreamHandle = gc::Gc<NetStream>;

namespace net_stream {

inline constexpr std::string_view kLogTarget = "kestrune_core::streams::net_stream";

// A new idle stream with an empty playback record.
NetStreamHandle make(gc::Mutation& mc, StreamScriptObject script_object);
// The AS3 allocator's step after it wrapped the record in its object: the
// record reports to that object and delivers script data to it.
void set_avm2_object(gc::Mutation& mc, NetStreamHandle stream, Avm2ObjectHandle object);

// With a name: the name joined onto the root movie's URL (as given when that
// fails) is fetched into a fresh playback record, the previous record's
// sound stopped. With or without one: playing, active, "NetStream.Play.Start".
void play(StreamContext& context, NetStreamHandle stream, std::optional<std::string_view> name);
// The bytes go to the current record's buffer (`bytes` is left empty); the
// stream is activated and told "NetStream.Buffer.Full".
void append_data(StreamContext& context, NetStreamHandle stream, std::vector<std::uint8_t>& bytes);
// Stops advancing ("Pausing", "NetStream.Pause.Notify", also when paused
// already); the stream stays in the active list.
void pause(StreamContext& context, NetStreamHandle stream);
// Advances again, listed as active; no report.
void resume(StreamContext& context, NetStreamHandle stream);
// Pauses a playing stream and resumes a paused one, without a report.
void toggle_pause(StreamContext& context, NetStreamHandle stream);
// The next tick seeks to `target_ms`; the stream is listed as active. With
// `notify`, "Start Seeking {}" (the target in whole milliseconds, held to
// 0 … 2^64 − 1) with "NetStream.SeekStart.Notify".
void queue_seek(StreamContext& context, NetStreamHandle stream, double target_ms, bool notify);
// The bytes received or appended so far, and the larger of that and the
// announced length.
std::size_t bytes_loaded(NetStreamHandle stream);
std::size_t bytes_total(NetStreamHandle stream);

// One status report to the stream's script object, pairs in order.
void trigger_status_event(StreamContext& context, NetStreamHandle stream, std::span<const StatusPair> pairs);
// The download of `request` into the stream's current playback record; the
// task appends only to that record, so a later play() starts clean.
loader::LoaderTask start_load(StreamContext& context, NetStreamHandle stream, Request request);

// Stops the stream's sound (the first list entry with its handle), resets
// its audio, and plays its sound through `clip` from now on.
void attach_audio(StreamContext& context, NetStreamHandle stream, DisplayObject clip);
// The same, with no clip.
void detach_audio(StreamContext& context, NetStreamHandle stream);

// One step of playback by `dt_ms` (flv_playback.cpp).
void tick(StreamContext& context, NetStreamHandle stream, double dt_ms);
// True when the container has just been recognised; false while data is
// missing and once detection failed.
bool detect_format(StreamContext& context, NetStreamHandle stream);
// Moves playback to the keyframe at or before `target_ms` (forward: the first
// at or after it).
void seek(StreamContext& context, NetStreamHandle stream, double target_ms);

// The download's announced length is reserved up to this much; appends grow
// the buffer past it.
inline constexpr std::size_t kMaxReservedLength = std::size_t{64} << 20;
// Failed chunks in a row after which a download gives up.
inline constexpr int kMaxFailedChunks = 8;

}  // namespace net_stream

}  // namespace kestrune
