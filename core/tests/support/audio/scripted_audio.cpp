#include "scripted_audio.hpp"

namespace kestrune::testing {

base::Result<SoundInstanceHandle, AudioError> ScriptedAudioBackend::next() {
  ++starts;
  if (refuse_starts) return std::unexpected(AudioError{AudioErrorKind::Unsupported, "refused"});
  return instance(next_instance_++);
}

base::Result<SoundInstanceHandle, AudioError> ScriptedAudioBackend::start_sound(SoundHandle sound,
                                                                                const swf::SoundInfo& settings) {
  sound_starts.emplace_back(sound, settings);
  sound_start_frames.push_back(frame);
  return next();
}

base::Result<SoundInstanceHandle, AudioError> ScriptedAudioBackend::start_stream(SwfSlice,
                                                                                 const swf::SoundStreamHead& format) {
  stream_starts.push_back(format);
  stream_start_frames.push_back(frame);
  return next();
}

base::Result<SoundInstanceHandle, AudioError> ScriptedAudioBackend::start_substream(
    SubstreamSource, const swf::SoundStreamHead& format) {
  stream_starts.push_back(format);
  stream_start_frames.push_back(frame);
  return next();
}

std::optional<double> ScriptedAudioBackend::sound_position(SoundInstanceHandle instance) const {
  ++position_queries;
  const auto found = positions.find(instance.key.index);
  return found == positions.end() ? std::optional(0.0) : found->second;
}

std::optional<double> ScriptedAudioBackend::sound_duration(SoundHandle sound) const {
  const auto found = durations.find(sound.key.index);
  if (found == durations.end()) return std::nullopt;
  return found->second;
}

}  // namespace kestrune::testing
