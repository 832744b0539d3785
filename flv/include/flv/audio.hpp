#pragma once
// flv::AudioData: the body of an audio tag. Nothing is decoded: the sound bytes
// are handed on as a range of the buffer with the codec fields of the first byte.
#include <cstdint>

#include "flv/reader.hpp"

namespace flv {

// The codec of the first byte's high four bits. 9, 12 and 13 are reserved and
// refused.
enum class AudioFormat : std::uint8_t {
  LinearPcmPlatformEndian = 0,
  Adpcm = 1,
  Mp3 = 2,
  LinearPcmLittleEndian = 3,
  Nellymoser16kMono = 4,
  Nellymoser8kMono = 5,
  Nellymoser = 6,
  G711ALaw = 7,
  G711MuLaw = 8,
  Aac = 10,
  Speex = 11,
  Mp3_8k = 14,
  DeviceSpecific = 15,
};

// What the bytes after the codec fields hold.
struct AudioDataType {
  enum class Kind : std::uint8_t {
    Raw,                // every codec but AAC: the bytes after the first byte
    AacSequenceHeader,  // AAC packet type 0: the bytes after the packet-type byte
    AacRaw,             // AAC packet type 1: the bytes after the packet-type byte
  };
  Kind kind = Kind::Raw;
  Bytes bytes;
};

struct AudioData {
  std::uint8_t format = 0;  // 4 bits, see AudioFormat
  std::uint8_t rate = 0;    // 2 bits: 5.5, 11, 22, 44 kHz
  std::uint8_t size = 0;    // 1 bit: 8-bit or 16-bit samples
  std::uint8_t type = 0;    // 1 bit: mono or stereo
  AudioDataType data;

  // Reads a body of `data_size` bytes at the reader's position; on success the
  // position is at the body's end.
  [[nodiscard]] static Result<AudioData> parse(Reader& reader, std::uint32_t data_size);
};

}  // namespace flv
