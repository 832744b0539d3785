/*
 * Splits an audio body into the fields of its first byte and a borrowed range of sound bytes. A
 * reserved format is refused before the body's presence is tested, so that error needs only one
 * byte to have arrived.
 */
#include "flv/audio.hpp"

namespace flv {

Result<AudioData> AudioData::parse(Reader& reader, std::uint32_t data_size) {
  const std::uint64_t start = reader.position();
  std::uint8_t first = OSTREL_TRY(reader.read_u8());
  reader.set_position(start);

  AudioData audio;
  // For example, 0xAF gives format 10 (AAC), rate 3, size 1 and type 1.
  audio.format = first >> 4;
  audio.rate = (first >> 2) & 0x3;
  audio.size = (first >> 1) & 0x1;
  audio.type = first & 0x1;
  if (audio.format == 9 || audio.format == 12 || audio.format == 13) {
    return std::unexpected(Error::of(ErrorKind::UnknownAudioFormat, audio.format));
  }
  if (data_size == 0) return std::unexpected(Error::of(ErrorKind::AudioTooShort));

  auto end = reader.end_of(data_size);
  if (!end) {
    // The first byte was already read, so only the rest is reported: 9 for a body of 10.
    return std::unexpected(end.error().is_end_of_data() ? Error::end_of_data(data_size - 1) : end.error());
  }
  reader.set_position(*end);

  if (audio.format == static_cast<std::uint8_t>(AudioFormat::Aac)) {
    if (data_size < 2) return std::unexpected(Error::of(ErrorKind::AudioTooShort));
    // Indexing is in bounds because end_of proved that all data_size bytes, at least 2, are
    // present.
    const std::uint8_t packet_type = reader.source()[start + 1];
    if (packet_type > 1) return std::unexpected(Error::of(ErrorKind::UnknownAacPacketType, packet_type));
    audio.data.kind = packet_type == 0 ? AudioDataType::Kind::AacSequenceHeader : AudioDataType::Kind::AacRaw;
    audio.data.bytes = reader.range(start + 2, *end);
  } else {
    audio.data.kind = AudioDataType::Kind::Raw;
    audio.data.bytes = reader.range(start + 1, *end);
  }
  return audio;
}

}  // namespace flv
