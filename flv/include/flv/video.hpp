#pragma once
// flv::VideoData: the body of a video tag. Nothing is decoded: the frame bytes
// are handed on as a range of the buffer with the codec fields.
#include <cstdint>
#include <variant>

#include "flv/reader.hpp"

namespace flv {

enum class FrameType : std::uint8_t {
  KeyFrame = 1,
  InterFrame = 2,
  DisposableInterFrame = 3,
  GeneratedKeyFrame = 4,
  CommandFrame = 5,  // video info or command frame
};

enum class CodecId : std::uint8_t {
  Jpeg = 1,
  SorensonH263 = 2,
  ScreenVideo = 3,
  Vp6 = 4,
  Vp6WithAlpha = 5,
  ScreenVideo2 = 6,
  Avc = 7,
};

// Frame type 5: the command byte.
enum class CommandFrame : std::uint8_t {
  StartOfClientSideSeek = 0,
  EndOfClientSideSeek = 1,
};

// VP6 (with or without alpha): the adjustment byte split in two, then the frame.
struct Vp6Packet {
  std::uint8_t horizontal_adjust = 0;  // high four bits
  std::uint8_t vertical_adjust = 0;    // low four bits
  Bytes data;
};

// AVC packet type 0: the decoder configuration after the four AVC bytes.
struct AvcSequenceHeader {
  Bytes data;
};

// AVC packet type 1: NAL units, shown `composition_time_offset` ms after decoding.
struct AvcNalu {
  std::int32_t composition_time_offset = 0;
  Bytes data;
};

// AVC packet type 2.
struct AvcEndOfSequence {};

// Every other codec: the bytes after the first byte.
struct VideoPayload {
  Bytes data;
};

using VideoPacket = std::variant<CommandFrame, Vp6Packet, AvcSequenceHeader, AvcNalu, AvcEndOfSequence, VideoPayload>;

struct VideoData {
  std::uint8_t frame_type = 0;  // high four bits, see FrameType
  std::uint8_t codec_id = 0;    // low four bits, see CodecId
  VideoPacket packet;

  // Reads a body of `data_size` bytes at the reader's position; on success the
  // position is at the body's end.
  [[nodiscard]] static Result<VideoData> parse(Reader& reader, std::uint32_t data_size);
};

}  // namespace flv
