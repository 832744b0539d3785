#pragma once
// The steps of playback shared by its files. What one FLV tag of a playing stream does: audio joins the stream's sound,
// video goes to the video back end, script data to the script machines.
#include <cstdint>
#include <span>
#include <vector>

#include "common/shared_buffer.hpp"
#include "core/streams/net_stream.hpp"
#include "flv/audio.hpp"
#include "flv/video.hpp"

namespace kestrune::net_stream {

// Where a tag lies: the buffer as read this tick, its bytes (read-locked by
// the caller) and the position just after the tag.
struct TagPlace {
  const Slice& buffer;
  std::span<const std::uint8_t> bytes;
  std::uint64_t end;
};

// Stops the record's sound (removed from the player's list) and drops its
// audio.
void stop_stream_sound(StreamContext& context, StreamPlayback& playback);
// Creates the stream's sound at its first audio tag, then adds the tag's
// body (once: a lookahead tag is read again next tick) or takes its AAC
// configuration.
void play_audio_tag(StreamPlayback& playback, const TagPlace& place, const flv::AudioData& audio);
// Registers, preloads and decodes the frame; the decoded frame becomes the
// stream's last frame. Runs no script.
void play_video_tag(StreamContext& context, NetStreamHandle stream, StreamPlayback& playback, const TagPlace& place,
                    const flv::VideoData& video);
// A script-data tag's body (copied out of the buffer, so that handlers may
// append to it): each value delivered, then the video stream registered from
// the "onMetaData" numbers when the tag is read for the first time.
void deliver_script_tag(StreamContext& context, NetStreamHandle stream, StreamPlayback& playback,
                        std::span<const std::uint8_t> body, std::uint64_t end);

}  // namespace kestrune::net_stream
