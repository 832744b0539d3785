#pragma once
// Sound definitions and commands: event sounds, their start commands with the
// playback details of SOUNDINFO, and the head and blocks of streamed sound. The
// sound data stays compressed and borrowed.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "swf/error.hpp"
#include "swf/read.hpp"
#include "swf/types.hpp"

namespace swf {

enum class AudioCompression : std::uint8_t {
  UncompressedNativeEndian = 0,
  Adpcm = 1,
  Mp3 = 2,
  UncompressedLittleEndian = 3,
  Nellymoser16Khz = 4,
  Nellymoser8Khz = 5,
  Nellymoser = 6,
  G711ALaw = 7,
  G711MuLaw = 8,
  Aac = 10,
  Speex = 11,
};

struct SoundFormat {
  AudioCompression compression = AudioCompression::UncompressedNativeEndian;
  std::uint16_t sample_rate = 5512;  // 5512, 11025, 22050 or 44100
  bool is_16_bit = false;
  bool is_stereo = false;
  friend bool operator==(const SoundFormat&, const SoundFormat&) = default;
};

// DefineSound.
struct DefineSound {
  std::uint16_t id = 0;
  SoundFormat format;
  std::uint32_t num_samples = 0;  // sample frames
  Bytes data;
};

// SoundStreamHead and SoundStreamHead2 share this layout.
struct SoundStreamHead {
  SoundFormat playback_format;
  SoundFormat stream_format;
  std::uint16_t num_samples_per_block = 0;
  std::int16_t latency_seek = 0;  // MP3 streams only
  friend bool operator==(const SoundStreamHead&, const SoundStreamHead&) = default;
};

// SoundStreamBlock: one frame's block of streamed sound, the whole body.
struct SoundStreamBlock {
  Bytes data;
};

enum class SoundEvent : std::uint8_t { Event = 0, Start = 1, Stop = 2 };

struct SoundEnvelopePoint {
  std::uint32_t sample = 0;  // in 44.1 kHz samples
  float left_volume = 0.0f;  // 1.0 is the file's level 32768
  float right_volume = 0.0f;
  friend bool operator==(const SoundEnvelopePoint&, const SoundEnvelopePoint&) = default;
};

struct SoundInfo {
  SoundEvent event = SoundEvent::Event;
  std::optional<std::uint32_t> in_sample;
  std::optional<std::uint32_t> out_sample;
  std::uint16_t num_loops = 1;
  std::optional<std::vector<SoundEnvelopePoint>> envelope;  // present, possibly empty, when flagged
  friend bool operator==(const SoundInfo&, const SoundInfo&) = default;
};

struct StartSound {
  std::uint16_t id = 0;
  SoundInfo sound_info;
};

struct StartSound2 {
  SwfStr class_name;
  SoundInfo sound_info;
};

namespace read {

[[nodiscard]] base::Result<SoundFormat, Error> read_sound_format(Reader& reader);
[[nodiscard]] base::Result<DefineSound, Error> read_define_sound(Reader& reader);
[[nodiscard]] base::Result<SoundStreamHead, Error> read_sound_stream_head(Reader& reader);
[[nodiscard]] base::Result<SoundInfo, Error> read_sound_info(Reader& reader);
[[nodiscard]] base::Result<StartSound, Error> read_start_sound(Reader& reader);
[[nodiscard]] base::Result<StartSound2, Error> read_start_sound_2(Reader& reader);

}  // namespace read

[[nodiscard]] base::Result<DefineSound, Error> read_define_sound(std::span<const std::uint8_t> body);
// SoundStreamHead and SoundStreamHead2.
[[nodiscard]] base::Result<SoundStreamHead, Error> read_sound_stream_head(std::span<const std::uint8_t> body);
[[nodiscard]] SoundStreamBlock read_sound_stream_block(std::span<const std::uint8_t> body);
[[nodiscard]] base::Result<StartSound, Error> read_start_sound(std::span<const std::uint8_t> body);
[[nodiscard]] base::Result<StartSound2, Error> read_start_sound_2(std::span<const std::uint8_t> body);

}  // namespace swf
