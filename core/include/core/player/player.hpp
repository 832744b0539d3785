#pragma once
// One running instance of the engine: the arena with everything
// script-visible, the backends, the frame clock and the input state. Built
// only through PlayerBuilder, which returns it inside its shared cell; every
// call is made with that cell locked.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "base/clock.hpp"
#include "base/fatal.hpp"
#include "core/runtime/numeric.hpp"
#include "core/runtime/backend/audio.hpp"
#include "core/runtime/backend/log.hpp"
#include "core/runtime/backend/navigator.hpp"
#include "core/runtime/backend/storage.hpp"
#include "core/runtime/backend/ui.hpp"
#include "core/runtime/backend/video.hpp"
#include "core/runtime/compatibility_rules.hpp"
#include "core/player/engine_hooks.hpp"
#include "core/runtime/frame_clock.hpp"
#include "core/runtime/input_manager.hpp"
#include "core/runtime/lifecycle.hpp"
#include "core/player/player_root.hpp"
#include "core/runtime/render_seam.hpp"
#include "core/player/shared_player.hpp"
#include "core/runtime/stub.hpp"
#include "core/runtime/system_info.hpp"
#include "core/player/update_context.hpp"
#include "core/runtime/work_limit.hpp"
#include "gc/arena.hpp"

namespace kestrune {

// Everything PlayerBuilder::build hands to the new player.
struct PlayerParts {
  const base::Clock* clock;
  const base::Clock* script_clock;
  std::unique_ptr<AudioBackend> audio;
  std::unique_ptr<NavigatorBackend> navigator;
  std::unique_ptr<StorageBackend> storage;
  std::unique_ptr<UiBackend> ui;
  std::unique_ptr<LogBackend> log;
  std::unique_ptr<VideoBackend> video;
  RenderSeam renderer;
  EngineHooks hooks;
  std::unique_ptr<gc::Arena<PlayerRoot>> arena;
  std::shared_ptr<const SwfMovie> root_movie;
  WeakPlayerHandle self_handle;
  SystemInfo system_info;
  CompatibilityRules compat_rules;
  std::optional<std::string> page_url;
  std::optional<std::string> spoofed_url;
  KeyMapping key_mapping;
  std::chrono::nanoseconds script_time_limit;
  ViewportDimensions viewport;
  double frame_rate;
  bool frame_rate_forced;
  std::uint8_t player_version;
  std::uint8_t runtime_kind;
  bool trace_uncaught_errors;
  PlayState play_state;
  LoadMode load_mode;
};

class Player {
public:
  explicit Player(PlayerParts parts);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // ----- mutation steps -----

  // Lends one update context to `f` and returns its result. A second
  // with_context from inside `f` ends the process ("arena already borrowed").
  // After `f`: one set_frame_rate to the audio backend when the frame rate
  // changed, and the root clip's current frame is recorded. No queued action runs.
  template <class F>
  auto with_context(F&& f);
  // with_context, then the action queue, the drag, the mouse update and the
  // arena's collection debt.
  template <class F>
  auto apply_update(F&& f);

  // ----- the frame clock -----

  void tick(double dt_ms);
  void run_frame();
  void render();
  std::chrono::nanoseconds time_til_next_frame() const;
  bool preload(const WorkLimit& limit);
  void update_timers(double dt_ms);

  // ----- host entry points -----

  ViewportDimensions viewport_dimensions() const { return viewport_; }
  void set_viewport_dimensions(const ViewportDimensions& viewport);
  // Stored unchanged; none removes the background.
  void set_background_color(std::optional<swf::Color> color);
  void set_quality(StageQuality quality);
  void set_letterbox(LetterboxMode mode);
  // Where notifications for the host go (text input wanted or ended); none
  // drops them.
  void set_notification_receiver(std::unique_ptr<PlayerNotificationReceiver> receiver) {
    notification_receiver_ = std::move(receiver);
  }

  // Fetches through the navigator, with the URL rules applied to the request
  // and again to the response's final URL. `load_kind` is the rule masks' bit.
  FetchFuture fetch(Request request, std::uint8_t load_kind);

  // Runs the shared-object flush; done by the release of the last handle.
  void flush_shared_objects();

  // ----- state -----

  double frame_rate() const { return frame_rate_; }
  bool frame_rate_forced() const { return frame_rate_forced_; }
  std::uint8_t player_version() const { return player_version_; }
  std::uint8_t runtime_kind() const { return runtime_kind_; }
  PlayState play_state() const { return play_state_; }
  void set_play_state(PlayState state) { play_state_ = state; }
  LoadMode load_mode() const { return load_mode_; }
  LifecyclePhase phase() const { return phase_; }
  bool redraw_needed() const { return redraw_needed_; }
  double accumulated_time() const { return accumulated_time_; }
  const frame_clock::FrameDurations& frame_durations() const { return frame_durations_; }
  std::optional<double> next_timer_delay() const { return next_timer_delay_; }
  std::optional<std::uint16_t> current_frame() const { return current_frame_; }
  std::uint32_t faked_time() const { return faked_time_; }
  const SystemInfo& system_info() const { return system_info_; }
  const std::shared_ptr<const SwfMovie>& root_movie() const { return root_movie_; }
  const std::optional<std::string>& spoofed_url() const { return spoofed_url_; }
  const std::optional<std::string>& page_url() const { return page_url_; }
  const CompatibilityRules& compat_rules() const { return compat_rules_; }
  std::chrono::nanoseconds script_time_limit() const { return script_time_limit_; }
  const InputManager& input() const { return input_; }
  StubTracker& stubs() { return stubs_; }
  AudioBackend& audio() { return *audio_; }
  NavigatorBackend& navigator() { return *navigator_; }
  StorageBackend& storage() { return *storage_; }
  UiBackend& ui() { return *ui_; }
  LogBackend& log() { return *log_; }
  VideoBackend& video() { return *video_; }
  const WeakPlayerHandle& self_handle() const { return self_handle_; }
  // Full collection now (tests: checks that nothing the player holds was
  // missed by tracing).
  void collect_all();
  // The collector's counters (live bytes and objects, collections so far),
  // for watching a long run's memory.
  gc::Metrics heap_metrics() const { return arena_->metrics(); }
  std::size_t memory_budget() const { return arena_->budget(); }

private:
  UpdateContext make_context(gc::Mutation& mc, PlayerRoot& root);
  void finish_context(UpdateContext& context, double rate_before);
  void pay_collection_debt();
  void stop_scripts_over_budget();
  void run_step(const EngineHooks::Step& step);

  // The arena's own borrow flag: > 0 contexts open (only one can be, the
  // arena refuses a nested mutation), -1 while collecting or drawing.
  struct ArenaBorrow {
    explicit ArenaBorrow(int& flag) : flag(flag) {
      if (flag < 0) [[unlikely]]
        base::fatal("arena already borrowed");
      ++flag;
    }
    ~ArenaBorrow() { --flag; }
    int& flag;
  };

  const base::Clock* clock_;
  const base::Clock* script_clock_;
  std::unique_ptr<AudioBackend> audio_;
  std::unique_ptr<NavigatorBackend> navigator_;
  std::unique_ptr<StorageBackend> storage_;
  std::unique_ptr<UiBackend> ui_;
  std::unique_ptr<LogBackend> log_;
  std::unique_ptr<VideoBackend> video_;
  std::unique_ptr<PlayerNotificationReceiver> notification_receiver_;
  RenderSeam renderer_;
  EngineHooks hooks_;
  std::unique_ptr<gc::Arena<PlayerRoot>> arena_;
  int arena_borrow_ = 0;
  bool stopped_over_budget_ = false;

  std::optional<double> next_timer_delay_;
  frame_clock::FrameDurations frame_durations_;
  SystemInfo system_info_;
  CompatibilityRules compat_rules_;
  std::optional<std::string> page_url_;
  std::optional<std::string> spoofed_url_;
  InputManager input_;
  base::Clock::Monotonic start_time_;
  std::chrono::nanoseconds script_time_limit_;
  std::shared_ptr<const SwfMovie> root_movie_;
  StubTracker stubs_;
  WeakPlayerHandle self_handle_;
  ViewportDimensions viewport_;
  double frame_rate_;
  double accumulated_time_ = 0.0;
  TwipsPoint mouse_position_;
  std::optional<std::uint16_t> current_frame_;
  std::uint32_t random_state_ = 0;
  std::uint32_t actions_since_time_check_ = 0;
  std::uint32_t faked_time_ = 0;
  std::int32_t instance_count_ = 0;
  std::uint8_t runtime_kind_;
  bool trace_uncaught_errors_;
  bool redraw_needed_ = true;
  bool frame_rate_forced_;
  PlayState play_state_;
  LoadMode load_mode_;
  LifecyclePhase phase_ = LifecyclePhase::Idle;
  std::uint8_t player_version_;
};

template <class F>
auto Player::with_context(F&& f) {
  ArenaBorrow borrow(arena_borrow_);
  const double rate_before = frame_rate_;
  return arena_->mutate([&](gc::Mutation& mc, PlayerRoot& root) {
    UpdateContext context = make_context(mc, root);
    if constexpr (std::is_void_v<std::invoke_result_t<F&, UpdateContext&>>) {
      f(context);
      finish_context(context, rate_before);
    } else {
      auto result = f(context);
      finish_context(context, rate_before);
      return result;
    }
  });
}

template <class F>
auto Player::apply_update(F&& f) {
  auto run = [&](UpdateContext& context) {
    if constexpr (std::is_void_v<std::invoke_result_t<F&, UpdateContext&>>) {
      f(context);
      if (context.hooks.run_actions) context.hooks.run_actions(context);
    } else {
      auto result = f(context);
      if (context.hooks.run_actions) context.hooks.run_actions(context);
      return result;
    }
  };
  auto finish = [&] {
    run_step(hooks_.update_drag);
    run_step(hooks_.update_mouse_state);
    pay_collection_debt();
  };
  if constexpr (std::is_void_v<std::invoke_result_t<F&, UpdateContext&>>) {
    with_context(run);
    finish();
  } else {
    auto result = with_context(run);
    finish();
    return result;
  }
}

}  // namespace kestrune
