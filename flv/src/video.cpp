/*
 * Splits a video body into frame type, codec and a packet whose variant depends on both. Errors
 * found before the position moves to the body's end leave it at the start; later ones leave it at
 * the end. Tag::parse is unaffected, as it reads bodies through a separate Reader.
 */
#include "flv/video.hpp"

namespace flv {
namespace {

Error too_short() { return Error::of(ErrorKind::VideoTooShort); }

}  // namespace

Result<VideoData> VideoData::parse(Reader& reader, std::uint32_t data_size) {
  const std::uint64_t start = reader.position();
  std::uint8_t first = OSTREL_TRY(reader.read_u8());
  // Stepping back makes end_of and the body range count the first byte, which data_size includes.
  reader.set_position(start);

  VideoData video;
  video.frame_type = first >> 4;
  video.codec_id = first & 0xf;
  // The codec fields are tested before the body's presence, so a tag of an
  // unknown codec is marked invalid (and skipped) without waiting for its body.
  if (video.frame_type < 1 || video.frame_type > 5) {
    return std::unexpected(Error::of(ErrorKind::UnknownFrameType, video.frame_type));
  }
  if (video.codec_id < 1 || video.codec_id > 7) {
    return std::unexpected(Error::of(ErrorKind::UnknownCodec, video.codec_id));
  }
  if (data_size == 0) return std::unexpected(too_short());

  auto end = reader.end_of(data_size);
  if (!end) {
    // data_size is at least 1 here, so the subtraction cannot wrap.
    return std::unexpected(end.error().is_end_of_data() ? Error::end_of_data(data_size - 1) : end.error());
  }
  reader.set_position(*end);
  Bytes body = reader.range(start, *end);

  // This comes before the codec cases: a command frame holds a command byte whatever its codec,
  // though the codec id must still have passed the range test above.
  if (video.frame_type == static_cast<std::uint8_t>(FrameType::CommandFrame)) {
    if (body.size() < 2) return std::unexpected(too_short());
    if (body[1] > 1) return std::unexpected(Error::of(ErrorKind::UnknownCommandFrame, body[1]));
    video.packet = static_cast<CommandFrame>(body[1]);
    return video;
  }
  const auto codec = static_cast<CodecId>(video.codec_id);
  if (codec == CodecId::Vp6 || codec == CodecId::Vp6WithAlpha) {
    if (body.size() < 2) return std::unexpected(too_short());
    // A second byte of 0x35 gives adjustments 3 and 5; a two-byte body leaves the frame data
    // empty.
    video.packet = Vp6Packet{static_cast<std::uint8_t>(body[1] >> 4), static_cast<std::uint8_t>(body[1] & 0xf),
                             body.subspan(2)};
    return video;
  }
  if (codec == CodecId::Avc) {
    // The codec byte, the packet type and three offset bytes are required for every packet type,
    // even the end of sequence.
    if (body.size() < 5) return std::unexpected(too_short());
    const std::uint8_t packet_type = body[1];
    // A signed 24-bit number: shift it to the top of 32 bits and back.
    const auto offset = static_cast<std::int32_t>((std::uint32_t{body[2]} << 24) | (std::uint32_t{body[3]} << 16) |
                                                  (std::uint32_t{body[4]} << 8)) >>
                        8;
    // Only type 1 keeps the offset; its bytes FF FF FE, for example, give -2.
    switch (packet_type) {
      case 0: video.packet = AvcSequenceHeader{body.subspan(5)}; return video;
      case 1: video.packet = AvcNalu{offset, body.subspan(5)}; return video;
      case 2: video.packet = AvcEndOfSequence{}; return video;
      default: return std::unexpected(Error::of(ErrorKind::UnknownAvcPacketType, packet_type));
    }
  }
  // The body holds at least one byte, so this range is valid, though it may be empty.
  video.packet = VideoPayload{body.subspan(1)};
  return video;
}

}  // namespace flv
