#pragma once
// An audio backend whose answers the test scripts: positions per instance
// (none: the instance ended), durations per sound, the position granularity,
// the sample history and refused starts. It records what it was asked.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime/backend/audio.hpp"

namespace kestrune::testing {

class ScriptedAudioBackend : public NullAudioBackend {
public:
  base::Result<SoundInstanceHandle, AudioError> start_sound(SoundHandle sound, const swf::SoundInfo& settings) override;
  base::Result<SoundInstanceHandle, AudioError> start_stream(SwfSlice data, const swf::SoundStreamHead& format) override;
  base::Result<SoundInstanceHandle, AudioError> start_substream(SubstreamSource source,
                                                                const swf::SoundStreamHead& format) override;
  void stop_sound(SoundInstanceHandle instance) override {
    stopped.push_back(instance);
    stop_frames.push_back(frame);
  }
  void stop_all_sounds() override { ++stop_alls; }
  std::optional<double> sound_position(SoundInstanceHandle instance) const override;
  std::optional<double> sound_duration(SoundHandle sound) const override;
  void set_sound_transform(SoundInstanceHandle instance, const SoundGains& gains) override {
    applied.emplace_back(instance, gains);
  }
  base::Result<SoundHandle, AudioError> register_mp3(std::span<const std::uint8_t> data) override {
    if (register_error) return std::unexpected(AudioError{AudioErrorKind::InvalidData, *register_error});
    return NullAudioBackend::register_mp3(data);
  }
  base::Result<SoundHandle, AudioError> register_sound(const swf::DefineSound& sound) override {
    ++registrations;
    return NullAudioBackend::register_sound(sound);
  }
  std::optional<std::chrono::nanoseconds> position_granularity() const override { return granularity; }
  SampleHistory sample_history() const override { return history; }

  // The n-th instance started (from 0).
  static SoundInstanceHandle instance(std::uint32_t n) { return SoundInstanceHandle{SlotKey{n, 1}}; }
  // A sound the tests can attach, with its length in milliseconds; its
  // handle is apart from those of registered sounds.
  SoundHandle add_sound(double duration_ms);

  // Every start fails with this message.
  std::optional<std::string> start_error;
  // Every MP3 registration fails with this message.
  std::optional<std::string> register_error;
  std::map<std::uint32_t, std::optional<double>> positions;  // by instance index; absent: 0.0
  std::map<std::uint32_t, double> durations;                 // by sound index; else as registered
  std::optional<std::chrono::nanoseconds> granularity;
  SampleHistory history{};

  // Set by the test as it runs frames; each start records it.
  int frame = 0;
  int starts = 0;  // of every kind, refused ones too
  std::vector<int> sound_start_frames;
  std::vector<int> stream_start_frames;
  std::vector<std::pair<SoundHandle, swf::SoundInfo>> sound_starts;
  std::vector<swf::SoundStreamHead> stream_starts;
  std::vector<SoundInstanceHandle> stopped;
  std::vector<int> stop_frames;
  int stop_alls = 0;
  int registrations = 0;
  mutable int position_queries = 0;
  std::vector<std::pair<SoundInstanceHandle, SoundGains>> applied;

private:
  base::Result<SoundInstanceHandle, AudioError> next();
  std::uint32_t next_instance_ = 0;
  std::uint32_t added_sounds_ = 0;
};

}  // namespace kestrune::testing
