/*
 * Measures how far a clip's stream has run ahead of its frames (positive) or fallen behind them
 * (negative), in seconds. The first entry with a start frame, a clip and a position decides the
 * answer; later ones are not looked at.
 */
#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/audio/audio_manager.hpp"
#include "core/runtime/frame_clock.hpp"

namespace kestrune::audio {

namespace {
constexpr double kDefaultThreshold = 0.2;
constexpr double kStopSkew = 1.0;
}  // namespace

double stream_skew(AudioManager& manager, AudioBackend& backend, const SoundOwners& owners, double accumulated_ms) {
  const auto& sounds = manager.sounds();
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    const SoundInstance& s = sounds[i];
    if (!s.stream_start_frame || !s.owner) continue;
    const auto clip = owners.stream_clip(*s.owner);
    if (!clip) continue;
    const auto position = backend.sound_position(s.instance);
    if (!position) continue;
    const double p = std::isnan(*position) ? 0.0 : *position;
    const int frames = std::max(int{clip->current_frame} - int{*s.stream_start_frame}, 0);
    // The rate the frame clock really runs at: a header rate of 0 or less
    // would make the frames' time infinite.
    const double fps = frame_clock::effective_frame_rate(clip->frame_rate.to_f64());
    // At position 2500 ms, with 48 frames at 24 fps and 100 ms accumulated, this is 2.5 - (0.1 +
    // 2.0) = 0.4, which is returned under the default threshold.
    const double skew = p / 1000.0 - (accumulated_ms / 1000.0 + frames / fps);
    const auto granularity = backend.position_granularity();
    const double threshold =
        granularity ? std::chrono::duration<double>(*granularity).count() : kDefaultThreshold;
    // Negated so that a NaN skew stops the stream too. Returning at once avoids walking on through
    // a list that remove_at has reordered.
    if (!(std::abs(skew) < kStopSkew)) {
      backend.stop_sound(s.instance);
      manager.remove_at(i);
      return 0.0;
    }
    return std::abs(skew) >= threshold ? skew : 0.0;
  }
  return 0.0;
}

}  // namespace kestrune::audio
