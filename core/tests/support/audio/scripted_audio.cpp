/*
 * Hands out numbered sound instances and answers queries from maps the test has filled. The three
 * start functions first record the request and the current frame, then go through next(), so a
 * refused start is recorded as well.
 */
#include "scripted_audio.hpp"

namespace kestrune::testing {

namespace {
constexpr std::uint32_t kAddedSounds = 1'000'000;
}  // namespace

SoundHandle ScriptedAudioBackend::add_sound(double duration_ms) {
  // The first added sound gets index 1,000,000, the next 1,000,001.
  const SoundHandle handle{SlotKey{kAddedSounds + added_sounds_++, 1}};
  durations[handle.key.index] = duration_ms;
  return handle;
}

base::Result<SoundInstanceHandle, AudioError> ScriptedAudioBackend::next() {
  ++starts;
  // Refused before a number is taken, so instance(n) still names the n-th start that succeeded.
  if (start_error) return std::unexpected(AudioError{AudioErrorKind::Unsupported, *start_error});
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
  // No entry means position 0.0, while an entry holding nullopt is passed on as it is and tells
  // the caller that the instance has ended.
  return found == positions.end() ? std::optional(0.0) : found->second;
}

std::optional<double> ScriptedAudioBackend::sound_duration(SoundHandle sound) const {
  const auto found = durations.find(sound.key.index);
  if (found == durations.end()) return NullAudioBackend::sound_duration(sound);
  return found->second;
}

}  // namespace kestrune::testing
