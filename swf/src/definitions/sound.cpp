/*
 * Decodes sound definitions, stream heads and the tags that start a sound. Definitions and stream
 * heads share read_sound_format for the packed format byte, and both start tags share
 * read_sound_info, differing only in whether the sound is named by id or by class name. The span
 * overloads at the end wrap a tag body in a Reader with version 0, as no code here looks at the
 * movie version. A stream block is passed on without any parsing.
 */
#include "swf/definitions/sound.hpp"

#include <algorithm>

namespace swf::read {

Result<SoundFormat> read_sound_format(Reader& reader) {
  static constexpr std::uint16_t kSampleRates[4] = {5512, 11025, 22050, 44100};
  std::uint8_t byte = OSTREL_TRY(reader.read_u8());
  // The codes 0 to 8, 10 and 11 are accepted, and the check comes before the cast so that no other
  // value reaches AudioCompression. A byte of 0x2F splits into code 2, rate index 3 (44100), 16
  // bit and stereo.
  unsigned code = byte >> 4;
  if (code == 9 || code > 11) return std::unexpected(Error::invalid_data("Invalid audio format."));
  SoundFormat format;
  format.compression = static_cast<AudioCompression>(code);
  format.sample_rate = kSampleRates[(byte >> 2) & 0x3];
  format.is_16_bit = (byte & 0x2) != 0;
  format.is_stereo = (byte & 0x1) != 0;
  return format;
}

Result<DefineSound> read_define_sound(Reader& reader) {
  DefineSound sound;
  sound.id = OSTREL_TRY(reader.read_u16());
  sound.format = OSTREL_TRY(read_sound_format(reader));
  sound.num_samples = OSTREL_TRY(reader.read_u32());
  // The samples have no length of their own: they are whatever is left of the body, so this must
  // stay the last read.
  sound.data = reader.read_rest();
  return sound;
}

Result<SoundStreamHead> read_sound_stream_head(Reader& reader) {
  SoundStreamHead head;
  head.playback_format = OSTREL_TRY(read_sound_format(reader));
  head.stream_format = OSTREL_TRY(read_sound_format(reader));
  head.num_samples_per_block = OSTREL_TRY(reader.read_u16());
  // The latency field is optional even for MP3 streams.
  if (head.stream_format.compression == AudioCompression::Mp3 && reader.size() >= 2) {
    head.latency_seek = OSTREL_TRY(reader.read_i16());
  }
  return head;
}

// The low four flag bits announce optional fields, which follow in the order of their bits. Fields
// without a flag take no bytes and stay unset.
Result<SoundInfo> read_sound_info(Reader& reader) {
  SoundInfo info;
  std::uint8_t flags = OSTREL_TRY(reader.read_u8());
  switch ((flags >> 4) & 0x3) {
    case 0: info.event = SoundEvent::Event; break;
    case 1: info.event = SoundEvent::Start; break;
    // Bit 5 of the flags means stop whether or not bit 4 is set, so both 2 and 3 land here.
    default: info.event = SoundEvent::Stop; break;
  }
  if ((flags & 0x01) != 0) info.in_sample = OSTREL_TRY(reader.read_u32());
  if ((flags & 0x02) != 0) info.out_sample = OSTREL_TRY(reader.read_u32());
  if ((flags & 0x04) != 0) info.num_loops = OSTREL_TRY(reader.read_u16());
  if ((flags & 0x08) != 0) {
    std::uint8_t count = OSTREL_TRY(reader.read_u8());
    std::vector<SoundEnvelopePoint> envelope;
    envelope.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      SoundEnvelopePoint point;
      point.sample = OSTREL_TRY(reader.read_u32());
      // Volumes are fixed point with 32768 as full level: 16384 becomes 0.5, and the largest
      // stored value, 65535, comes out just below 2.0.
      point.left_volume = static_cast<float>(OSTREL_TRY(reader.read_u16())) / 32768.0f;
      point.right_volume = static_cast<float>(OSTREL_TRY(reader.read_u16())) / 32768.0f;
      envelope.push_back(point);
    }
    info.envelope = std::move(envelope);
  }
  return info;
}

Result<StartSound> read_start_sound(Reader& reader) {
  StartSound start;
  start.id = OSTREL_TRY(reader.read_u16());
  start.sound_info = OSTREL_TRY(read_sound_info(reader));
  return start;
}

Result<StartSound2> read_start_sound_2(Reader& reader) {
  StartSound2 start;
  start.class_name = OSTREL_TRY(reader.read_str());
  start.sound_info = OSTREL_TRY(read_sound_info(reader));
  return start;
}

}  // namespace swf::read

namespace swf {

base::Result<DefineSound, Error> read_define_sound(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_define_sound(reader);
}

base::Result<SoundStreamHead, Error> read_sound_stream_head(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_sound_stream_head(reader);
}

SoundStreamBlock read_sound_stream_block(std::span<const std::uint8_t> body) { return SoundStreamBlock{body}; }

base::Result<StartSound, Error> read_start_sound(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_start_sound(reader);
}

base::Result<StartSound2, Error> read_start_sound_2(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_start_sound_2(reader);
}

}  // namespace swf
