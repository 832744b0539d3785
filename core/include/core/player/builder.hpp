#pragma once
// Builds a player: fills in a null backend for every one not given, makes the
// arena, configures the stage and installs the movie. The result is the shared
// cell the host keeps for the rest of the run.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/clock.hpp"
#include "common/swf_movie.hpp"
#include "core/runtime/backend/audio.hpp"
#include "core/runtime/backend/fs_command.hpp"
#include "core/runtime/backend/log.hpp"
#include "core/runtime/backend/navigator.hpp"
#include "core/runtime/backend/storage.hpp"
#include "core/runtime/backend/ui.hpp"
#include "core/runtime/backend/video.hpp"
#include "core/runtime/compatibility_rules.hpp"
#include "core/player/engine_hooks.hpp"
#include "core/runtime/external_interface.hpp"
#include "core/runtime/input_manager.hpp"
#include "core/runtime/lifecycle.hpp"
#include "core/runtime/memory_budget.hpp"
#include "core/runtime/render_seam.hpp"
#include "core/player/shared_player.hpp"

namespace kestrune {

// The placeholder root movie: no tags, the given version, no loader URL.
std::shared_ptr<const SwfMovie> empty_movie(std::uint8_t version);

class PlayerBuilder {
public:
  static constexpr double kDefaultFrameRate = 12.0;
  static constexpr std::uint8_t kDefaultPlayerVersion = 32;

  PlayerBuilder& with_movie(std::shared_ptr<const SwfMovie> movie) {
    movie_ = std::move(movie);
    return *this;
  }
  PlayerBuilder& with_audio(std::unique_ptr<AudioBackend> b) {
    audio_ = std::move(b);
    return *this;
  }
  PlayerBuilder& with_log(std::unique_ptr<LogBackend> b) {
    log_ = std::move(b);
    return *this;
  }
  PlayerBuilder& with_navigator(std::unique_ptr<NavigatorBackend> b) {
    navigator_ = std::move(b);
    return *this;
  }
  // The renderer option: the seam a render backend is wired through.
  PlayerBuilder& with_renderer(RenderSeam seam) {
    renderer_ = std::move(seam);
    return *this;
  }
  // Draws the stage into `backend` each frame. The player owns the backend and
  // releases it after its arena, so every shape and bitmap handle is gone
  // before the backend that made them.
  PlayerBuilder& with_render_backend(std::unique_ptr<render::RenderBackend> backend);
  PlayerBuilder& with_storage(std::unique_ptr<StorageBackend> b) {
    storage_ = std::move(b);
    return *this;
  }
  PlayerBuilder& with_ui(std::unique_ptr<UiBackend> b) {
    ui_ = std::move(b);
    return *this;
  }
  PlayerBuilder& with_video(std::unique_ptr<VideoBackend> b) {
    video_ = std::move(b);
    return *this;
  }
  PlayerBuilder& with_fs_command_provider(std::unique_ptr<FsCommandProvider> p) {
    fs_commands_ = std::move(p);
    return *this;
  }
  PlayerBuilder& with_external_interface_provider(std::unique_ptr<ExternalInterfaceProvider> p) {
    external_provider_ = std::move(p);
    return *this;
  }
  PlayerBuilder& with_frame_rate(double rate) {
    frame_rate_ = rate;
    return *this;
  }
  PlayerBuilder& with_player_version(std::uint8_t version) {
    player_version_ = version;
    return *this;
  }
  PlayerBuilder& with_runtime_kind(std::uint8_t kind) {
    runtime_kind_ = kind;
    return *this;
  }
  PlayerBuilder& with_autoplay(bool autoplay) {
    autoplay_ = autoplay;
    return *this;
  }
  PlayerBuilder& with_load_mode(LoadMode mode) {
    load_mode_ = mode;
    return *this;
  }
  PlayerBuilder& with_fullscreen(bool fullscreen) {
    fullscreen_ = fullscreen;
    return *this;
  }
  PlayerBuilder& with_align(std::uint8_t align) {
    align_ = align;
    return *this;
  }
  PlayerBuilder& with_forced_align(bool forced) {
    forced_align_ = forced;
    return *this;
  }
  PlayerBuilder& with_scale_mode(ScaleMode mode) {
    scale_mode_ = mode;
    return *this;
  }
  PlayerBuilder& with_forced_scale_mode(bool forced) {
    forced_scale_mode_ = forced;
    return *this;
  }
  PlayerBuilder& with_allow_fullscreen(bool allow) {
    allow_fullscreen_ = allow;
    return *this;
  }
  PlayerBuilder& with_letterbox(LetterboxMode mode) {
    letterbox_ = mode;
    return *this;
  }
  PlayerBuilder& with_quality(StageQuality quality) {
    quality_ = quality;
    return *this;
  }
  PlayerBuilder& with_viewport_dimensions(std::uint32_t width, std::uint32_t height, double scale_factor) {
    viewport_ = ViewportDimensions{width, height, scale_factor};
    return *this;
  }
  PlayerBuilder& with_script_time_limit(std::chrono::nanoseconds limit) {
    script_time_limit_ = limit;
    return *this;
  }
  // The most the player's arena (objects and the buffers they own) may hold
  // before the movie's scripts are stopped (core/runtime/memory_budget.hpp).
  PlayerBuilder& with_memory_budget(std::size_t bytes) {
    memory_budget_ = bytes;
    return *this;
  }
  PlayerBuilder& with_spoofed_url(std::string url) {
    spoofed_url_ = std::move(url);
    return *this;
  }
  PlayerBuilder& with_page_url(std::string url) {
    page_url_ = std::move(url);
    return *this;
  }
  PlayerBuilder& with_compatibility_rules(CompatibilityRules rules) {
    compat_rules_ = std::move(rules);
    return *this;
  }
  PlayerBuilder& with_key_mapping(KeyMapping mapping) {
    key_mapping_ = std::move(mapping);
    return *this;
  }
  PlayerBuilder& with_avm2_optimizer_enabled(bool enabled) {
    avm2_optimizer_enabled_ = enabled;
    return *this;
  }
  PlayerBuilder& with_trace_uncaught_errors(bool trace) {
    trace_uncaught_errors_ = trace;
    return *this;
  }

  // The clock the player reads (the system's monotonic clock unless set); it
  // must outlive the player.
  PlayerBuilder& with_clock(const base::Clock& clock) {
    clock_ = &clock;
    return *this;
  }
  // The clock the script time limit is measured on, when it is not the
  // player's own (a headless run on a virtual clock still stops scripts in
  // real time); it must outlive the player.
  PlayerBuilder& with_script_clock(const base::Clock& clock) {
    script_clock_ = &clock;
    return *this;
  }
  // The routines of the subsystems that fill a frame (display list, scripts,
  // loaders); unset hooks do nothing.
  PlayerBuilder& with_engine_hooks(EngineHooks hooks) {
    hooks_ = std::move(hooks);
    return *this;
  }
  // Consumes the builder: its backends move into the player.
  PlayerHandle build();

private:
  std::shared_ptr<const SwfMovie> movie_;
  std::unique_ptr<AudioBackend> audio_;
  std::unique_ptr<LogBackend> log_;
  std::unique_ptr<NavigatorBackend> navigator_;
  RenderSeam renderer_;
  std::unique_ptr<StorageBackend> storage_;
  std::unique_ptr<UiBackend> ui_;
  std::unique_ptr<VideoBackend> video_;
  std::unique_ptr<FsCommandProvider> fs_commands_;
  std::unique_ptr<ExternalInterfaceProvider> external_provider_;
  std::optional<double> frame_rate_;
  std::optional<std::uint8_t> player_version_;
  std::uint8_t runtime_kind_ = 0;
  bool autoplay_ = true;
  LoadMode load_mode_ = LoadMode::Streaming;
  bool fullscreen_ = false;
  std::uint8_t align_ = 0;
  bool forced_align_ = false;
  ScaleMode scale_mode_ = ScaleMode::ShowAll;
  bool forced_scale_mode_ = false;
  bool allow_fullscreen_ = true;
  LetterboxMode letterbox_ = LetterboxMode::On;
  StageQuality quality_ = StageQuality::High;
  ViewportDimensions viewport_;
  std::chrono::nanoseconds script_time_limit_ = std::chrono::seconds(15);
  std::size_t memory_budget_ = kDefaultMemoryBudget;
  std::optional<std::string> spoofed_url_;
  std::optional<std::string> page_url_;
  CompatibilityRules compat_rules_;
  KeyMapping key_mapping_;
  bool avm2_optimizer_enabled_ = true;
  bool trace_uncaught_errors_ = false;
  const base::Clock* clock_ = nullptr;
  const base::Clock* script_clock_ = nullptr;
  EngineHooks hooks_;
};

}  // namespace kestrune
