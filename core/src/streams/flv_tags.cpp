// Audio and video tags of a playing stream.
#include <memory>
#include <optional>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "core/streams/stream_context.hpp"
#include "streams/flv_tags.hpp"
#include "streams/video_codec.hpp"

namespace kestrune::net_stream {

namespace {

// The FLV sound format as the audio back end takes it. The rates are the
// round figures, not the 5512-based ones of SWF sounds.
std::optional<swf::SoundFormat> sound_format(const flv::AudioData& audio) {
  // The default case masks the tag's rate to two bits before indexing here, so a rate of 3 gives
  // 44000 and no rate can read past the table.
  static constexpr std::uint16_t kRates[] = {5500, 11000, 22000, 44000};
  swf::SoundFormat format;
  format.is_16_bit = audio.size == 1;
  format.is_stereo = audio.type == 1;
  switch (static_cast<flv::AudioFormat>(audio.format)) {
    // These formats and Mp3_8k have a fixed rate of 8000, so the tag's own rate field is ignored
    // for them.
    case flv::AudioFormat::G711ALaw:
    case flv::AudioFormat::G711MuLaw:
      format.compression = static_cast<swf::AudioCompression>(audio.format);
      format.sample_rate = 8000;
      return format;
    case flv::AudioFormat::Mp3_8k:
      format.compression = swf::AudioCompression::Mp3;
      format.sample_rate = 8000;
      return format;
    // With no format, play_audio_tag logs the tag and leaves playback.audio unset, so the next
    // audio tag tries again.
    case flv::AudioFormat::DeviceSpecific: return std::nullopt;
    default:
      format.compression = static_cast<swf::AudioCompression>(audio.format);
      format.sample_rate = kRates[audio.rate & 3];
      return format;
  }
}

void commit_error(std::string_view error) {
  base::log::error(kLogTarget, "Error committing sound stream: {}", error);
}

}  // namespace

// The first audio tag fixes the sound format. The format fields of later tags are not looked at
// until playback.audio is reset, which tick does once the sound is no longer active and
// stop_stream_sound does on a seek.
void play_audio_tag(StreamPlayback& playback, const TagPlace& place, const flv::AudioData& audio) {
  const Slice slice = place.buffer.to_subslice(audio.data.bytes);
  if (!playback.audio) {
    const auto format = sound_format(audio);
    if (!format) {
      commit_error("Unknown codec");
      return;
    }
    // The substream is built over the playback buffer itself, so the chunks added below are ranges
    // of that buffer and their positions can be compared.
    playback.audio = StreamAudio{Substream(playback.buffer), *format, std::nullopt};
  }
  StreamAudio& stream_audio = *playback.audio;
  // An AAC sequence header is decoder configuration, not sound, so it must not enter the
  // substream. start_sound passes it on together with the substream.
  if (audio.data.kind == flv::AudioDataType::Kind::AacSequenceHeader) {
    stream_audio.aac_config.emplace(audio.data.bytes.begin(), audio.data.bytes.end());
    return;
  }
  // A tag read again after a lookahead is already there.
  if (const auto last = stream_audio.substream.last_chunk(); last && last->end() > slice.start()) return;
  if (auto appended = stream_audio.substream.append(slice); !appended)
    commit_error(fmt::format("Substream management error {}", appended.error().message()));
}

// Called only for tags that are due, never for lookahead ones, because each call may use up a
// frame number and replace the picture shown.
void play_video_tag(StreamContext& context, NetStreamHandle stream, StreamPlayback& playback, const TagPlace& place,
                    const flv::VideoData& video) {
  // Dereferenced without a check: tick walks tags only after detect_format has set the container.
  FlvContainer& container = *playback.container;
  const std::uint32_t frame_id = container.frame_id;
  const std::optional<VideoCodec> codec = flv_video_codec(video.codec_id);

  // Frames go to the back end as views of the buffer; screen video keeps the
  // byte before its data, the tag's frame-type and codec byte.
  const auto frame_data = [&](std::span<const std::uint8_t> data) {
    // Ids 3 and 6 are the two screen video codecs; frames of the others are passed on unchanged.
    if (video.codec_id != 3 && video.codec_id != 6) return data;
    // Stepping back one byte is valid only while that byte still lies inside the locked buffer.
    if (data.data() <= place.bytes.data()) [[unlikely]]
      base::fatal("screenvideo flvs have video data bytes");
    return std::span<const std::uint8_t>(data.data() - 1, data.size() + 1);
  };
  // Needs container.video_stream to be set, which both plain and no_handle make sure of first.
  // When decoding fails the previous last frame stays in place.
  const auto decode = [&](const EncodedFrame& frame) {
    auto decoded = context.video.decode_video_stream_frame(*container.video_stream, frame);
    if (!decoded) {
      base::log::error(kLogTarget, "Decoding video frame {} failed: {}", frame_id, decoded.error().message());
      return;
    }
    *stream->last_frame.borrow_mut(context.mc, stream) = std::make_shared<const DecodedVideoFrame>(std::move(*decoded));
    // The clip may have a cached bitmap with the old picture, so it is invalidated along with
    // asking for a redraw.
    if (stream->attached_clip) {
      display_object::invalidate_cached_bitmap(context.mc, *stream->attached_clip);
      context.redraw_needed = true;
    }
  };
  // The result tells whether the tag uses up a frame number. Only a failed registration returns
  // false; an invalid codec or a failed decode still counts.
  const auto plain = [&](std::span<const std::uint8_t> data) {
    if (!codec) {
      base::log::error(kLogTarget, "FLV video tag has invalid codec id {}", video.codec_id);
      return true;
    }
    // No "onMetaData" tag has registered a stream, so the first frame does, with a fixed count of
    // 1 and a size of 8 by 8.
    if (!container.video_stream) {
      auto registered = context.video.register_video_stream(1, {8, 8}, *codec, VideoDeblocking::UseVideoPacketValue);
      if (!registered) {
        base::log::error(kLogTarget, "Got error when registering FLV video stream: {}", registered.error().message());
        return false;
      }
      container.video_stream = *registered;
    }
    const EncodedFrame frame{*codec, frame_data(data), frame_id};
    // A tag that ends before preload_offset was passed earlier and is now read again after a seek
    // back. With an offset of 5000, a tag ending at 3000 is decoded but not preloaded a second
    // time.
    if (place.end >= playback.preload_offset) {
      if (auto preloaded = context.video.preload_video_stream_frame(*container.video_stream, frame); !preloaded)
        base::log::error(kLogTarget, "Preloading video frame {} failed: {}", frame_id, preloaded.error().message());
    }
    decode(frame);
    return true;
  };
  // AVC packets do not register a stream themselves, unlike plain frames. Without one they are
  // logged and skipped, though they still count as a frame.
  const auto no_handle = [&] {
    if (container.video_stream) return false;
    base::log::error(kLogTarget, "No video handle");
    return true;
  };

  const bool counted = std::visit(
      base::Overloaded{
          [&](const flv::CommandFrame&) {
            base::log::warn(kLogTarget, "Stub: FLV command frame processing");
            return true;
          },
          [&](const flv::Vp6Packet& packet) { return plain(packet.data); },
          [&](const flv::VideoPayload& payload) { return plain(payload.data); },
          [&](const flv::AvcNalu& nalu) {
            if (!no_handle()) decode(EncodedFrame{VideoCodec::H264, nalu.data, frame_id});
            return true;
          },
          [&](const flv::AvcSequenceHeader& header) {
            if (!no_handle()) {
              if (auto configured = context.video.configure_video_stream_decoder(*container.video_stream, header.data);
                  !configured)
                base::log::error(kLogTarget, "Configuring video decoder {} failed: {}", frame_id,
                                 configured.error().message());
            }
            return true;
          },
          [&](const flv::AvcEndOfSequence&) {
            base::log::warn(kLogTarget, "Stub: FLV AVC/H.264 End of Sequence processing");
            return true;
          },
      },
      video.packet);
  // An uncounted tag leaves its number to the next one. Seeking does not reset the counter, so
  // frames read again after a seek back get new numbers.
  if (counted) ++container.frame_id;
}

}  // namespace kestrune::net_stream
