/*
 * Describes a video stream once and its encoded frames one record at a time; a frame names its
 * stream through stream_id, which matches the stream's id. Frame data is borrowed, so the tag body
 * must outlive the VideoFrame.
 */
#pragma once
// Embedded video: the stream definition and its frames, whose encoded bytes stay
// borrowed for the video backend.
#include <cstdint>
#include <span>

#include "base/result.hpp"
#include "swf/error.hpp"
#include "swf/read.hpp"
#include "swf/types.hpp"

namespace swf {

// Level n has the value n + 1, so Level1 is 2; 0 defers to the video packet, which is not the same
// as None at 1.
enum class VideoDeblocking : std::uint8_t {
  UseVideoPacketValue = 0,
  None = 1,
  Level1 = 2,
  Level2 = 3,
  Level3 = 4,
  Level4 = 5,
};

// The values skip 1, so a raw number needs checking before it is cast to this type.
enum class VideoCodec : std::uint8_t {
  None = 0,
  H263 = 2,
  ScreenVideo = 3,
  Vp6 = 4,
  Vp6WithAlpha = 5,
  ScreenVideoV2 = 6,
  H264 = 7,
};

struct DefineVideoStream {
  std::uint16_t id = 0;
  std::uint16_t num_frames = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  bool is_smoothed = false;
  VideoDeblocking deblocking = VideoDeblocking::UseVideoPacketValue;
  VideoCodec codec = VideoCodec::None;
  friend bool operator==(const DefineVideoStream&, const DefineVideoStream&) = default;
};

struct VideoFrame {
  std::uint16_t stream_id = 0;
  std::uint16_t frame_num = 0;
  Bytes data;
};

namespace read {

[[nodiscard]] base::Result<DefineVideoStream, Error> read_define_video_stream(Reader& reader);
[[nodiscard]] base::Result<VideoFrame, Error> read_video_frame(Reader& reader);

}  // namespace read

[[nodiscard]] base::Result<DefineVideoStream, Error> read_define_video_stream(std::span<const std::uint8_t> body);
[[nodiscard]] base::Result<VideoFrame, Error> read_video_frame(std::span<const std::uint8_t> body);

}  // namespace swf
