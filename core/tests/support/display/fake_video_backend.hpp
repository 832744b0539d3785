/*
 * Answers the video calls from public fields that a test fills in beforehand, without decoding
 * anything. Frames are told apart by frame id alone, and stream handles are ignored, so several
 * streams share the same settings and logs.
 */
#pragma once
// A video back end for tests and benchmarks of embedded video.
#include <cstdint>
#include <set>
#include <vector>

#include "core/runtime/backend/video.hpp"

namespace kestrune::test {

// Keyframes as told, every decode a picture of the chosen size, every call recorded.
class FakeVideoBackend final : public VideoBackend {
public:
  base::Result<VideoStreamHandle, VideoError> register_video_stream(std::uint32_t frames,
                                                                    std::pair<std::uint16_t, std::uint16_t>,
                                                                    VideoCodec codec, VideoDeblocking) override {
    // A refused registration returns the codec it was given and is not logged.
    if (fail_registration) return std::unexpected(VideoError(VideoError::UnsupportedCodec{codec}));
    registered.push_back(frames);
    return VideoStreamHandle{};
  }
  base::Result<void, VideoError> configure_video_stream_decoder(VideoStreamHandle,
                                                                std::span<const std::uint8_t>) override {
    return {};
  }
  base::Result<FrameDependency, VideoError> preload_video_stream_frame(VideoStreamHandle,
                                                                       const EncodedFrame& frame) override {
    // Logged before the failure check, so a frame that fails to preload is listed too.
    if (record_calls) preloaded.push_back(frame.frame_id);
    if (fail_preload.contains(frame.frame_id)) return std::unexpected(VideoError(VideoError::Decoder{"bad frame"}));
    // With keyframes {0, 5}, frame 5 depends on nothing and frame 6 on the past.
    return keyframes.contains(frame.frame_id) ? FrameDependency::None : FrameDependency::Past;
  }
  base::Result<DecodedVideoFrame, VideoError> decode_video_stream_frame(VideoStreamHandle,
                                                                        const EncodedFrame& frame) override {
    if (record_calls) {
      decoded.push_back(frame.frame_id);
      // Copies the bytes, so the log stays readable after the frame's data is gone.
      decoded_bytes.emplace_back(frame.data.begin(), frame.data.end());
    }
    if (fail_decoding) return std::unexpected(VideoError(VideoError::NoDecoder{}));
    // Four bytes a pixel, all 255: the default 4 by 3 picture has 48 bytes. Widening first keeps
    // the product from wrapping at 32 bits.
    return DecodedVideoFrame{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 255)};
  }

  std::set<std::uint32_t> keyframes;
  std::set<std::uint32_t> fail_preload;
  bool fail_registration = false;
  bool fail_decoding = false;
  std::uint32_t width = 4;
  std::uint32_t height = 3;
  // Off: nothing is recorded (a benchmark's endless seeks).
  bool record_calls = true;
  // Frame counts, not ids, one per successful registration, and kept even when record_calls is
  // off.
  std::vector<std::uint32_t> registered;
  std::vector<std::uint32_t> preloaded;
  std::vector<std::uint32_t> decoded;
  std::vector<std::vector<std::uint8_t>> decoded_bytes;
};

}  // namespace kestrune::test
