/*
 * Describes how video streams are registered, configured, preloaded and decoded, and supplies a
 * backend that does no decoding. Registration hands out a handle, which the other three calls take
 * to say which stream they mean. Encoded data comes in as a borrowed view and decoded pixels go
 * out in an owned buffer. Failures travel in the result as a VideoError, not as exceptions.
 */
#pragma once
// The video backend: registering video streams and decoding their frames.
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "core/runtime/slot_map.hpp"

namespace kestrune {

// Equality compares the slot key alone.
struct VideoStreamHandle {
  SlotKey key;
  friend bool operator==(const VideoStreamHandle&, const VideoStreamHandle&) = default;
};

// In the order of the SWF codec ids' names.
#define OSTREL_VIDEO_CODECS(X) X(None) X(H263) X(ScreenVideo) X(Vp6) X(Vp6WithAlpha) X(ScreenVideoV2) X(H264)
// The list macro expands to one enumerator per entry, numbered from 0: None is 0, H263 is 1 and
// H264 is 6. Inserting an entry in the middle renumbers those after it.
enum class VideoCodec : std::uint8_t {
#define OSTREL_VIDEO_CODEC_ENUM(name) name,
  OSTREL_VIDEO_CODECS(OSTREL_VIDEO_CODEC_ENUM)
#undef OSTREL_VIDEO_CODEC_ENUM
};
std::string_view video_codec_name(VideoCodec codec);

enum class VideoDeblocking : std::uint8_t { UseVideoPacketValue, None, Level1, Level2, Level3, Level4 };

struct EncodedFrame {
  VideoCodec codec = VideoCodec::None;
  // A view, not a copy: the bytes must stay alive for as long as the frame is used.
  std::span<const std::uint8_t> data;
  std::uint32_t frame_id = 0;
};

enum class FrameDependency : std::uint8_t { None, Past };

// A decoded frame as RGBA pixels; the renderer turns it into a bitmap.
struct DecodedVideoFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Owned by the frame, so it outlives the encoded data it came from. Nothing here checks its
  // length against width and height.
  std::vector<std::uint8_t> rgba;
};

// Wraps a variant with one struct per cause, so that a cause carries only the data that belongs to
// it.
class VideoError {
public:
  struct SeekToOmittedFrame {
    std::uint32_t frame;
  };
  struct UnsupportedCodec {
    VideoCodec codec;
  };
  struct StreamNotRegistered {};
  struct BitmapCreationFailed {
    std::string render_error;
  };
  struct NoDecoder {};
  struct Decoder {
    std::string message;
  };
  using Kind =
      std::variant<SeekToOmittedFrame, UnsupportedCodec, StreamNotRegistered, BitmapCreationFailed, NoDecoder, Decoder>;

  // Not explicit, so a Kind converts by itself. A bare alternative such as NoDecoder{} needs
  // VideoError(...) spelled out where a VideoError is expected, because two user-defined
  // conversions don't chain implicitly.
  VideoError(Kind kind) : kind_(std::move(kind)) {}
  const Kind& kind() const { return kind_; }
  std::string message() const;

private:
  Kind kind_;
};

class VideoBackend {
public:
  virtual ~VideoBackend() = default;
  virtual base::Result<VideoStreamHandle, VideoError> register_video_stream(
      std::uint32_t num_frames, std::pair<std::uint16_t, std::uint16_t> size, VideoCodec codec,
      VideoDeblocking deblocking) = 0;
  virtual base::Result<void, VideoError> configure_video_stream_decoder(VideoStreamHandle stream,
                                                                        std::span<const std::uint8_t> config) = 0;
  virtual base::Result<FrameDependency, VideoError> preload_video_stream_frame(VideoStreamHandle stream,
                                                                               const EncodedFrame& frame) = 0;
  virtual base::Result<DecodedVideoFrame, VideoError> decode_video_stream_frame(VideoStreamHandle stream,
                                                                                const EncodedFrame& frame) = 0;
};

// Accepts every stream and decodes nothing: every frame counts as a keyframe.
class NullVideoBackend : public VideoBackend {
public:
  base::Result<VideoStreamHandle, VideoError> register_video_stream(std::uint32_t,
                                                                    std::pair<std::uint16_t, std::uint16_t>, VideoCodec,
                                                                    VideoDeblocking) override {
    // The arguments are dropped; the empty entry exists only to obtain a slot key for the handle.
    return VideoStreamHandle{streams_.insert(Empty{})};
  }
  base::Result<void, VideoError> configure_video_stream_decoder(VideoStreamHandle,
                                                                std::span<const std::uint8_t>) override {
    return {};
  }
  base::Result<FrameDependency, VideoError> preload_video_stream_frame(VideoStreamHandle,
                                                                       const EncodedFrame&) override {
    // The handle is not looked up, so this answers the same for a stream that was never
    // registered.
    return FrameDependency::None;
  }
  base::Result<DecodedVideoFrame, VideoError> decode_video_stream_frame(VideoStreamHandle,
                                                                        const EncodedFrame&) override {
    // Registering, configuring and preloading succeed before this, so callers first meet the lack
    // of a decoder here.
    return std::unexpected(VideoError(VideoError::NoDecoder{}));
  }

private:
  struct Empty {};
  SlotMap<Empty> streams_;
};

}  // namespace kestrune
