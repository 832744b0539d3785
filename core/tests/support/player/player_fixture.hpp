#pragma once
// Players for engine tests: built on a manual clock (with the built-in
// libraries, as every player), with recording backends that tests can inspect
// after the player has taken ownership of them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "common/swf_movie.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "one_frame_movie.hpp"

namespace kestrune::testing {

// What the recording backends saw; shared between the test and the backends.
struct BackendLog {
  std::vector<double> frame_rates;  // every AudioBackend::set_frame_rate
  int pauses = 0;
  int audio_ticks = 0;
  std::vector<std::string> traces;      // LogBackend::avm_trace
  std::vector<std::string> warnings;    // LogBackend::avm_warning
  std::vector<swf::Color> backgrounds;  // every submitted frame
  std::vector<StageQuality> qualities;
};

class RecordingAudioBackend final : public NullAudioBackend {
public:
  explicit RecordingAudioBackend(std::shared_ptr<BackendLog> log) : log_(std::move(log)) {}
  void set_frame_rate(double rate) override { log_->frame_rates.push_back(rate); }
  void pause() override { ++log_->pauses; }
  void tick() override { ++log_->audio_ticks; }

private:
  std::shared_ptr<BackendLog> log_;
};

class RecordingLogBackend final : public LogBackend {
public:
  explicit RecordingLogBackend(std::shared_ptr<BackendLog> log) : log_(std::move(log)) {}
  void avm_trace(std::string_view text) override { log_->traces.emplace_back(text); }
  void avm_warning(std::string_view text) override { log_->warnings.emplace_back(text); }

private:
  std::shared_ptr<BackendLog> log_;
};

// A test player and what it was built with.
struct TestPlayer {
  std::shared_ptr<base::ManualClock> clock;
  std::shared_ptr<BackendLog> log;
  PlayerHandle handle;

  PoisonMutex<Player>::Guard lock() const { return lock_player_or_die(*handle); }
};

// A builder on a manual clock with recording audio, log and render seam.
// `configure` may change it before the build.
// `clock` is made when not given.
TestPlayer make_test_player(const std::function<void(PlayerBuilder&)>& configure = {},
                            std::shared_ptr<base::ManualClock> clock = nullptr);

// Queues AVM1 code to run on the root clip at the next frame.
void queue_avm1_on_root(const PlayerHandle& handle, const SwfSlice& code);
// Whether the player's AVM1 has stopped running the movie's scripts.
bool avm1_halted(const PlayerHandle& handle);

}  // namespace kestrune::testing
