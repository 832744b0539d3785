/*
 * An audio backend that plays nothing but records the duration, size and format of registered
 * sounds, so that questions about them can still be answered. Registering stores an entry in
 * sounds_ and returns its key as the handle, which the three query methods look up. Starting a
 * sound or a stream fails as unsupported, whereas starting a substream succeeds with a fixed
 * handle.
 */
#include "core/runtime/backend/audio.hpp"

namespace kestrune {

base::Result<SoundHandle, AudioError> NullAudioBackend::register_sound(const swf::DefineSound& sound) {
  const bool is_mp3 = sound.format.compression == swf::AudioCompression::Mp3;
  // An MP3 sound begins with a two-byte seek-sample count.
  if (is_mp3 && sound.data.size() < 2) {
    return std::unexpected(AudioError{AudioErrorKind::InvalidData, "MP3 sound data is shorter than 2 bytes"});
  }
  // The seek-sample count is not part of the size: 1002 bytes of MP3 count as 1000. The length
  // check above keeps this unsigned subtraction from wrapping.
  const std::size_t size = sound.data.size() - (is_mp3 ? 2 : 0);
  // A sample rate of zero gives a duration of 0 instead of a division by zero. 22050 samples at
  // 44100 Hz give 500 ms.
  const double duration_ms = sound.format.sample_rate == 0 ? 0.0
                                                           : static_cast<double>(sound.num_samples) * 1000.0 /
                                                                 static_cast<double>(sound.format.sample_rate);
  // A size beyond 32 bits is held at the maximum instead of wrapping to a small number.
  const auto size32 = static_cast<std::uint32_t>(std::min<std::size_t>(size, 0xFFFF'FFFFu));
  return SoundHandle{sounds_.insert(Registered{duration_ms, size32, sound.format})};
}

// The bytes are not looked at: even empty data is accepted, with duration and size 0 and a fixed
// format.
base::Result<SoundHandle, AudioError> NullAudioBackend::register_mp3(std::span<const std::uint8_t>) {
  const swf::SoundFormat format{swf::AudioCompression::Mp3, 44100, true, true};
  return SoundHandle{sounds_.insert(Registered{0.0, 0, format})};
}

base::Result<SoundInstanceHandle, AudioError> NullAudioBackend::start_sound(SoundHandle, const swf::SoundInfo&) {
  return std::unexpected(AudioError{AudioErrorKind::Unsupported, "the null audio backend plays no sound"});
}

base::Result<SoundInstanceHandle, AudioError> NullAudioBackend::start_stream(SwfSlice, const swf::SoundStreamHead&) {
  return std::unexpected(AudioError{AudioErrorKind::Unsupported, "the null audio backend plays no stream"});
}

// Reports success, unlike the two methods above, but with the same handle each time, so substreams
// cannot be told apart by it.
base::Result<SoundInstanceHandle, AudioError> NullAudioBackend::start_substream(SubstreamSource,
                                                                                const swf::SoundStreamHead&) {
  return kNullSoundInstance;
}

// None means an unknown handle, which differs from a known sound of duration 0. The next two
// queries follow the same rule.
std::optional<double> NullAudioBackend::sound_duration(SoundHandle sound) const {
  const Registered* entry = sounds_.get(sound.key);
  return entry ? std::optional(entry->duration_ms) : std::nullopt;
}

std::optional<std::uint32_t> NullAudioBackend::sound_size(SoundHandle sound) const {
  const Registered* entry = sounds_.get(sound.key);
  return entry ? std::optional(entry->size) : std::nullopt;
}

std::optional<swf::SoundFormat> NullAudioBackend::sound_format(SoundHandle sound) const {
  const Registered* entry = sounds_.get(sound.key);
  return entry ? std::optional(entry->format) : std::nullopt;
}

}  // namespace kestrune
