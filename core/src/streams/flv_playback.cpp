// Playback of a net stream's buffered bytes: the container's signature, the
// FLV tags walked in step with the player's clock, the end of the data, and
// seeking. What each kind of tag does is in flv_tags.cpp and script_data.cpp.
//
// The buffer is read under its read lock, but never while script runs: a
// status handler or a script-data handler may append to the same buffer,
// which waits for every reader. Script runs between tags, with the lock let
// go, and the reader is placed again afterwards (appends never move bytes
// that were there).
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include <fmt/ranges.h>

#include "base/log.hpp"
#include "core/audio/audio_manager.hpp"
#include "core/streams/stream_context.hpp"
#include "core/streams/stream_manager.hpp"
#include "flv/tag.hpp"
#include "streams/flv_tags.hpp"

namespace kestrune::net_stream {

namespace {

constexpr std::size_t kTagHeaderSize = 15;  // previous tag size, type, size, timestamp, stream id
constexpr int kLookaheadAudioTags = 5;
// Lookahead past this many milliseconds after the end time ends the walk, so
// that a file without audio is not read to the end of its buffer every tick.
constexpr double kLookaheadWindowMs = 1000;

double timestamp_ms(const flv::Tag& tag) { return static_cast<double>(static_cast<std::int32_t>(tag.timestamp)); }

void send(StreamContext& context, NetStreamHandle stream, std::string_view code) {
  const StatusPair pairs[] = {{"code", code}, {"level", "status"}};
  trigger_status_event(context, stream, pairs);
}

void start_sound(StreamContext& context, NetStreamHandle stream, StreamPlayback& playback) {
  if ((playback.sound_instance && context.audio.is_instance_active(*playback.sound_instance)) || !playback.audio)
    return;
  SubstreamSource source{
      std::make_shared<const SubstreamAudio>(SubstreamAudio{playback.audio->substream, playback.audio->aac_config})};
  swf::SoundStreamHead head;
  head.playback_format = head.stream_format = playback.audio->format;
  std::optional<SoundInstanceHandle> started;
  if (stream->attached_clip) {
    started = audio::start_stream_sound(context.audio_manager, context.audio, context.sound_owners, std::move(source),
                                        SoundOwner(stream->attached_clip->node), head);
  } else if (auto backend = context.audio.start_substream(std::move(source), head)) {
    started = *backend;
  }
  if (started) {
    playback.sound_instance = started;
  } else {
    base::log::error(kLogTarget, "Error committing sound stream: {}",
                     "Decoding failed because Too many sounds are playing");
  }
}

void report_unsupported(StreamContext& context, NetStreamHandle stream) {
  const auto url = stream->url.borrow();
  if (!*url || (*url)->empty()) return;
  auto resolved = context.navigator.resolve_url(**url);
  if (resolved) {
    context.ui.display_unsupported_video(*resolved);
  } else {
    base::log::error(kLogTarget, "Could not parse URL because of {}, the corrupt URL was: {}", resolved.error(), **url);
  }
}

}  // namespace

bool detect_format(StreamContext& context, NetStreamHandle stream) {
  StreamPlayback& playback = *stream->playback;
  if (playback.preload_offset != 0) return false;
  std::array<std::uint8_t, 3> signature{};
  {
    const SliceRef data = playback.buffer.to_full_slice().data();
    const std::span<const std::uint8_t> bytes = data.as_bytes();
    if (bytes.size() < signature.size()) return false;
    std::copy_n(bytes.begin(), signature.size(), signature.begin());
    if (std::memcmp(signature.data(), "FLV", signature.size()) == 0) {
      flv::Reader reader(bytes, playback.read_offset);
      auto header = flv::Header::parse(reader);
      if (header) {
        playback.read_offset = playback.preload_offset = static_cast<std::size_t>(reader.position());
        playback.container = FlvContainer{*header, std::nullopt, 0};
        return true;
      }
      if (header.error().is_end_of_data()) return false;
      base::log::error(kLogTarget, "FLV header parsing failed: {}", header.error().message());
      playback.preload_offset = signature.size();
      return false;
    }
  }
  base::log::error(kLogTarget, "Unrecognized file signature: {}", signature);
  playback.preload_offset = signature.size();
  report_unsupported(context, stream);
  return false;
}

void tick(StreamContext& context, NetStreamHandle stream, double dt_ms) {
  if (const auto target = std::exchange(stream->playback->queued_seek, std::nullopt)) seek(context, stream, *target);
  if (!stream->playing) {
    context.streams.deactivate(stream);
    return;
  }
  // The record this tick plays, kept even if a handler replaces it.
  const std::shared_ptr<StreamPlayback> held = stream->playback;
  StreamPlayback& playback = *held;
  if (!playback.container && !detect_format(context, stream)) return;
  if (!playback.sound_instance || !context.audio.is_instance_active(*playback.sound_instance)) {
    playback.audio.reset();
    playback.sound_instance.reset();
  }

  const double end_time = playback.stream_time + dt_ms;
  int budget = kLookaheadAudioTags;
  std::uint64_t position = playback.read_offset;
  bool any_tag = false;
  bool last_was_lookahead = false;
  bool end_of_data = false;
  bool failed = false;
  // After each tag: lookahead tags leave the offsets, to be read again.
  const auto passed = [&](bool lookahead, std::uint64_t after) {
    any_tag = true;
    last_was_lookahead = lookahead;
    position = after;
    if (lookahead) return;
    playback.read_offset = static_cast<std::size_t>(after);
    playback.preload_offset = std::max(playback.preload_offset, static_cast<std::size_t>(after));
  };
  bool walking = true;
  while (walking) {
    // Tags are read under one lock until a script-data tag is due; its
    // values are delivered with the lock let go, then the walk goes on.
    std::optional<std::vector<std::uint8_t>> script_body;
    std::uint64_t script_end = 0;
    {
      const Slice full = playback.buffer.to_full_slice();
      const SliceRef data = full.data();
      const std::span<const std::uint8_t> bytes = data.as_bytes();
      flv::Reader reader(bytes, position);
      while (!script_body) {
        auto tag = flv::Tag::parse(reader);
        if (!tag) {
          if (!any_tag || !last_was_lookahead) {
            if (tag.error().is_end_of_data()) {
              end_of_data = true;
            } else {
              base::log::error(kLogTarget, "FLV tag parsing failed: {}", tag.error().message());
              failed = true;
            }
          }
          walking = false;
          break;
        }
        const double timestamp = timestamp_ms(*tag);
        const bool lookahead = timestamp >= end_time;
        if (lookahead && (budget == 0 || timestamp > end_time + kLookaheadWindowMs)) {
          walking = false;
          break;
        }
        const std::uint64_t after = reader.position();
        const TagPlace place{full, bytes, after};
        if (auto* audio = std::get_if<flv::AudioData>(&tag->data)) {
          if (lookahead) --budget;
          play_audio_tag(playback, place, *audio);
        } else if (auto* video = std::get_if<flv::VideoData>(&tag->data)) {
          if (!lookahead) play_video_tag(context, stream, playback, place, *video);
        } else if (std::holds_alternative<flv::ScriptData>(tag->data)) {
          if (!lookahead) {
            // The values may end before the declared body does, and the
            // rest of that body need not have arrived.
            const auto start = static_cast<std::size_t>(position + kTagHeaderSize);
            const auto end = static_cast<std::size_t>(std::min<std::uint64_t>(after, bytes.size()));
            script_body.emplace(bytes.begin() + start, bytes.begin() + end);
            script_end = after;
            break;
          }
        } else {
          base::log::error(kLogTarget, "FLV data parsing failed: {}", std::get<flv::Error>(tag->data).message());
        }
        passed(lookahead, after);
      }
    }
    if (script_body) {
      deliver_script_tag(context, stream, playback, *script_body, script_end);
      // A handler that played the stream again left this record behind:
      // reading on would start a sound for it that nothing stops.
      if (stream->playback != held) return;
      passed(false, script_end);
    }
  }

  playback.stream_time = end_time;
  start_sound(context, stream, playback);
  if (end_of_data) {
    const bool complete = !playback.expected_length;
    send(context, stream, "NetStream.Buffer.Flush");
    if (complete) send(context, stream, "NetStream.Play.Stop");
    if (stream->playback == held) {
      send(context, stream, "NetStream.Buffer.Empty");
      if (complete) NetStreamHandle::write(context.mc, stream).playing = false;
    }
  }
  if (failed) NetStreamHandle::write(context.mc, stream).playing = false;
}

void seek(StreamContext& context, NetStreamHandle stream, double target_ms) {
  send(context, stream, "NetStream.Seek.Notify");
  const std::shared_ptr<StreamPlayback> held = stream->playback;
  StreamPlayback& playback = *held;
  if (!playback.container && !detect_format(context, stream)) return;
  if (playback.stream_time == target_ms) return;
  stop_stream_sound(context, playback);

  {
    const SliceRef data = playback.buffer.to_full_slice().data();
    flv::Reader reader(data.as_bytes(), playback.read_offset);
    const bool backward = playback.stream_time > target_ms;
    // Each step moves the reader by at least one tag in one direction, so
    // the walk ends within the buffer.
    while (true) {
      if (backward) {
        if (auto back = flv::Tag::skip_back(reader); !back) {
          if (!back.error().is_end_of_data())
            base::log::error(kLogTarget, "FLV tag parsing failed during seek backward: {}", back.error().message());
          break;
        }
      }
      const std::uint64_t start = reader.position();
      auto tag = flv::Tag::parse(reader);
      if (!tag) {
        if (!tag.error().is_end_of_data())
          base::log::error(kLogTarget, "FLV tag parsing failed during seek forward: {}", tag.error().message());
        break;
      }
      const double timestamp = timestamp_ms(*tag);
      playback.stream_time = timestamp;
      if (backward) {
        reader.set_position(start);
        if (timestamp > target_ms) continue;
      } else if (target_ms > timestamp) {
        continue;
      }
      const auto* video = std::get_if<flv::VideoData>(&tag->data);
      if (video && video->frame_type == static_cast<std::uint8_t>(flv::FrameType::KeyFrame)) {
        reader.set_position(start);
        break;
      }
    }
    playback.read_offset = static_cast<std::size_t>(reader.position());
  }

  if (std::holds_alternative<Avm2ObjectHandle>(stream->script_object)) {
    const StatusPair complete[] = {
        {"description", "Seek Complete -1"}, {"level", "status"}, {"code", "NetStream.Seek.Complete"}};
    trigger_status_event(context, stream, complete);
  }
}

}  // namespace kestrune::net_stream
