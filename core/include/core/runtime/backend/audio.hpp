#pragma once
// The audio backend: how the engine registers, starts and queries sounds.
// Operations are in the interface's fixed order.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "base/result.hpp"
#include "common/shared_buffer.hpp"
#include "common/swf_movie.hpp"
#include "core/runtime/backend/type_id.hpp"
#include "core/runtime/slot_map.hpp"
#include "swf/definitions/sound.hpp"

namespace kestrune {

struct SoundHandle {
  SlotKey key;
  friend bool operator==(const SoundHandle&, const SoundHandle&) = default;
};
struct SoundInstanceHandle {
  SlotKey key;
  friend bool operator==(const SoundInstanceHandle&, const SoundInstanceHandle&) = default;
};
// Names no live instance.
inline constexpr SoundInstanceHandle kNullSoundInstance{SlotKey{4294967295u, 1}};

// Volume and channel mix of an instance, in percent.
struct SoundTransform {
  std::int32_t volume = 100;
  std::int32_t left_to_left = 100;
  std::int32_t left_to_right = 0;
  std::int32_t right_to_left = 0;
  std::int32_t right_to_right = 100;
  friend bool operator==(const SoundTransform&, const SoundTransform&) = default;
};

// What an instance's samples are scaled by: each input channel into each
// output channel, the volume folded in. Neutral is 1, 0, 0, 1. The engine's
// arithmetic can give large values (a negative mix percentage wraps to a
// large positive one): a back end that mixes must clamp them.
struct SoundGains {
  float left_to_left = 1.0f;
  float left_to_right = 0.0f;
  float right_to_left = 0.0f;
  float right_to_right = 1.0f;
  friend bool operator==(const SoundGains&, const SoundGains&) = default;
};

// A net stream's sound: the ranges of its audio tags in the stream's buffer,
// a list that keeps growing while the file downloads, and the decoder
// configuration of an AAC stream (its last AAC sequence header).
struct SubstreamAudio {
  Substream chunks;
  std::optional<std::vector<std::uint8_t>> aac_config;
};

// A sound given to start_substream: its bytes are shared with the stream that
// keeps receiving them.
struct SubstreamSource {
  std::shared_ptr<const SubstreamAudio> data;
};

enum class AudioErrorKind : std::uint8_t { InvalidData, Unsupported };
struct AudioError {
  AudioErrorKind kind;
  std::string message;
};

// Left and right samples of one stereo frame.
using StereoFrame = std::array<float, 2>;
inline constexpr std::size_t kSampleHistoryFrames = 1024;
using SampleHistory = std::array<StereoFrame, kSampleHistoryFrames>;

class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  virtual BackendTypeId type_id() const = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual base::Result<SoundHandle, AudioError> register_sound(const swf::DefineSound& sound) = 0;
  virtual base::Result<SoundHandle, AudioError> register_mp3(std::span<const std::uint8_t> data) = 0;
  virtual base::Result<SoundInstanceHandle, AudioError> start_sound(SoundHandle sound,
                                                                    const swf::SoundInfo& settings) = 0;
  virtual base::Result<SoundInstanceHandle, AudioError> start_stream(SwfSlice stream_data,
                                                                     const swf::SoundStreamHead& format) = 0;
  virtual base::Result<SoundInstanceHandle, AudioError> start_substream(SubstreamSource source,
                                                                        const swf::SoundStreamHead& format) = 0;
  virtual void stop_sound(SoundInstanceHandle instance) = 0;
  virtual void stop_all_sounds() = 0;
  virtual std::optional<double> sound_position(SoundInstanceHandle instance) const = 0;
  virtual std::optional<double> sound_duration(SoundHandle sound) const = 0;
  virtual std::optional<std::uint32_t> sound_size(SoundHandle sound) const = 0;
  virtual std::optional<swf::SoundFormat> sound_format(SoundHandle sound) const = 0;
  virtual void set_sound_transform(SoundInstanceHandle instance, const SoundGains& gains) = 0;
  virtual std::optional<std::pair<float, float>> sound_peak(SoundInstanceHandle instance) const = 0;
  virtual void tick() = 0;
  virtual void set_frame_rate(double frames_per_second) = 0;
  virtual std::optional<std::chrono::nanoseconds> position_granularity() const = 0;
  virtual float volume() const = 0;
  virtual void set_volume(float volume) = 0;
  virtual SampleHistory sample_history() const = 0;
  virtual bool is_instance_active(SoundInstanceHandle instance) const = 0;
};

// Plays nothing but keeps what was registered, so that scripts asking for a
// sound's length or size get the answers the movie implies.
class NullAudioBackend : public AudioBackend {
public:
  NullAudioBackend() = default;

  BackendTypeId type_id() const override { return backend_type_id<NullAudioBackend>(); }
  void play() override {}
  void pause() override {}
  base::Result<SoundHandle, AudioError> register_sound(const swf::DefineSound& sound) override;
  base::Result<SoundHandle, AudioError> register_mp3(std::span<const std::uint8_t> data) override;
  // Starts nothing: an instance handle would stand for a sound that never ends,
  // and two entries of the player's sound list would share the null handle.
  base::Result<SoundInstanceHandle, AudioError> start_sound(SoundHandle sound, const swf::SoundInfo& settings) override;
  // Gives no stream, so that the stream-skew rule never holds the frame clock
  // back waiting for a stream position that never moves.
  base::Result<SoundInstanceHandle, AudioError> start_stream(SwfSlice stream_data,
                                                             const swf::SoundStreamHead& format) override;
  base::Result<SoundInstanceHandle, AudioError> start_substream(SubstreamSource source,
                                                                const swf::SoundStreamHead& format) override;
  void stop_sound(SoundInstanceHandle) override {}
  void stop_all_sounds() override {}
  std::optional<double> sound_position(SoundInstanceHandle) const override { return 0.0; }
  std::optional<double> sound_duration(SoundHandle sound) const override;
  std::optional<std::uint32_t> sound_size(SoundHandle sound) const override;
  std::optional<swf::SoundFormat> sound_format(SoundHandle sound) const override;
  void set_sound_transform(SoundInstanceHandle, const SoundGains&) override {}
  std::optional<std::pair<float, float>> sound_peak(SoundInstanceHandle) const override { return std::nullopt; }
  void tick() override {}
  void set_frame_rate(double) override {}
  std::optional<std::chrono::nanoseconds> position_granularity() const override { return std::nullopt; }
  float volume() const override { return volume_; }
  void set_volume(float volume) override { volume_ = volume; }
  SampleHistory sample_history() const override { return SampleHistory{}; }
  bool is_instance_active(SoundInstanceHandle) const override { return true; }

private:
  struct Registered {
    double duration_ms;
    std::uint32_t size;
    swf::SoundFormat format;
  };
  SlotMap<Registered> sounds_;
  float volume_ = 1.0f;
};

}  // namespace kestrune
