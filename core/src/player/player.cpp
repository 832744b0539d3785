#include "core/player/player.hpp"
#include "core/display_object/stage.hpp"

#include <cmath>

#include "base/log.hpp"
#include "core/player/frame_lifecycle.hpp"
#include "core/player/timer_updates.hpp"
#include "core/runtime/memory_budget.hpp"
#include "core/runtime/trace_span.hpp"

namespace kestrune {

namespace {
constexpr std::string_view kTarget = "kestrune_core::player";
constexpr swf::Color kTransparent{0, 0, 0, 0};
constexpr swf::Color kWhite{255, 255, 255, 255};
}  // namespace

Player::Player(PlayerParts parts)
    : clock_(parts.clock),
      script_clock_(parts.script_clock),
      audio_(std::move(parts.audio)),
      navigator_(std::move(parts.navigator)),
      storage_(std::move(parts.storage)),
      ui_(std::move(parts.ui)),
      log_(std::move(parts.log)),
      video_(std::move(parts.video)),
      renderer_(std::move(parts.renderer)),
      hooks_(std::move(parts.hooks)),
      arena_(std::move(parts.arena)),
      system_info_(std::move(parts.system_info)),
      compat_rules_(std::move(parts.compat_rules)),
      page_url_(std::move(parts.page_url)),
      spoofed_url_(std::move(parts.spoofed_url)),
      input_(std::move(parts.key_mapping)),
      start_time_(parts.clock->now()),
      script_time_limit_(parts.script_time_limit),
      root_movie_(std::move(parts.root_movie)),
      self_handle_(std::move(parts.self_handle)),
      viewport_(parts.viewport),
      frame_rate_(parts.frame_rate),
      runtime_kind_(parts.runtime_kind),
      trace_uncaught_errors_(parts.trace_uncaught_errors),
      frame_rate_forced_(parts.frame_rate_forced),
      play_state_(parts.play_state),
      load_mode_(parts.load_mode),
      player_version_(parts.player_version) {}

// The arena goes before the backends: objects it destroys may still hold
// backend handles (sounds, bitmaps) but never call into a backend.
Player::~Player() { arena_.reset(); }

UpdateContext Player::make_context(gc::Mutation& mc, PlayerRoot& root) {
  return UpdateContext{
      .frame_script_queue = {},
      .start_time = start_time_,
      .update_start = clock_->now(),
      .script_time_limit = script_time_limit_,
      .clock = *clock_,
      .script_clock = *script_clock_,
      .script_start = script_clock_->now(),
      .mc = mc,
      .strings = root.strings,
      .stub_tracker = stubs_,
      .redraw_needed = redraw_needed_,
      .root_movie = root_movie_,
      .audio = *audio_,
      .navigator = *navigator_,
      .renderer = renderer_,
      .ui = *ui_,
      .storage = *storage_,
      .log = *log_,
      .video = *video_,
      .rng = random_state_,
      .stage = root.stage,
      .input = input_,
      .mouse_position = mouse_position_,
      .drag = root.drag,
      .player = self_handle_,
      .system_info = system_info_,
      .page_url = page_url_,
      .instance_count = instance_count_,
      .timers = root.timers,
      .external_interface = root.external_interface,
      .faked_time = faked_time_,
      .frame_rate = frame_rate_,
      .actions_since_time_check = actions_since_time_check_,
      .phase = phase_,
      .sockets = root.sockets,
      .net_connections = root.net_connections,
      .local_connections = root.local_connections,
      .post_frame_callbacks = root.post_frame_callbacks,
      .dynamic_roots = root.dynamic_roots,
      .hooks = hooks_,
      .get_time_calls = 0,
      .trace_uncaught_errors = trace_uncaught_errors_,
      .frame_rate_forced = frame_rate_forced_,
      .player_version = player_version_,
      .display_stage = root.display_stage,
      .library = root.library,
      .display = root.display,
      .viewport = viewport_,
      .avm1 = root.avm1,
      .action_queue = root.action_queue,
      .avm1_display = root.avm1_display,
      .avm2 = root.avm2,
      .audio_manager = root.audio_manager,
      .stream_manager = root.stream_manager,
      .notification_receiver = notification_receiver_.get(),
  };
}

void Player::finish_context(UpdateContext& context, double rate_before) {
  if (hooks_.settle_text_layouts) hooks_.settle_text_layouts(context);
  if (numeric::differs(frame_rate_, rate_before)) audio_->set_frame_rate(frame_rate_);
  current_frame_ = hooks_.current_frame ? hooks_.current_frame(context) : std::nullopt;
}

void Player::run_step(const EngineHooks::Step& step) {
  if (step) with_context([&](UpdateContext& context) { step(context); });
}

void Player::pay_collection_debt() {
  if (arena_->over_budget()) [[unlikely]] {
    // Once: a movie whose surviving objects alone pass the budget would
    // otherwise be collected in full after every update.
    if (!stopped_over_budget_) stop_scripts_over_budget();
    arena_->clear_over_budget();
  }
  if (arena_borrow_ != 0) [[unlikely]]
    base::fatal("arena already borrowed");
  arena_borrow_ = -1;
  arena_->collect_debt();
  arena_borrow_ = 0;
}

void Player::stop_scripts_over_budget() {
  // A script that met the refusal has already logged the budget's line and
  // halted AVM1; memory passed some other way (objects made by the timeline,
  // by AVM2) stops AVM1 here with the same line. An ActionScript 3 movie's
  // own scripts are not halted (AVM1 content it loaded is): its line says
  // what they met and that the movie goes on.
  with_context([&](UpdateContext& context) {
    if (context.avm1.halted()) return;
    if (root_movie_ && root_movie_->is_action_script_3()) {
      const avm2::Avm2& avm2 = context.avm2;
      const Avm2BudgetOutcome outcome{avm2.out_of_memory_errors, avm2.uncaught_out_of_memory_errors,
                                      avm2.time_limit.stop == avm2::ScriptTimeLimit::Stop::MemoryBudget};
      base::log::error(kTarget, "{}", avm2_memory_budget_message(arena_->budget(), outcome));
      context.avm1.halt(avm1::Avm1::HaltNotice::Quiet);
      return;
    }
    base::log::error(kTarget, "{}", memory_budget_message(arena_->budget()));
    context.avm1.halt();
  });
  // What the stopped scripts held is given back now, not at the next pacing.
  collect_all();
  stopped_over_budget_ = true;
}

void Player::collect_all() {
  if (arena_borrow_ != 0) [[unlikely]]
    base::fatal("arena already borrowed");
  arena_borrow_ = -1;
  // A full collection gives back all that scripts no longer reach, so the
  // chains the name look-ups remember are let go first: they are only a cache.
  arena_->mutate([](gc::Mutation&, PlayerRoot& root) { root.avm1.clear_lookup_caches(); });
  arena_->collect_all();
  arena_borrow_ = 0;
}

void Player::tick(double dt_ms) {
  if (play_state_ == PlayState::Paused) return;
  // Time never runs backwards, and a non-number is no time at all.
  if (!std::isfinite(dt_ms) || dt_ms < 0.0) dt_ms = 0.0;

  accumulated_time_ += dt_ms;
  const double frame_time = frame_clock::frame_time_ms(frame_rate_);
  const std::uint32_t limit = frame_clock::frame_limit(frame_durations_, frame_time);
  std::uint32_t frames = 0;
  while (accumulated_time_ >= frame_time && frames < limit) {
    const auto started = clock_->now();
    run_frame();
    const auto elapsed = clock_->now() - started;
    frame_durations_.push(static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    accumulated_time_ -= frame_time;
    // The time faked so far for scripts that busy-wait comes out after every
    // frame, so a tick that fakes time runs fewer frames.
    accumulated_time_ -= faked_time_;
    ++frames;
    if (play_state_ == PlayState::SingleStep) {
      audio_->pause();
      play_state_ = PlayState::Paused;
      break;
    }
  }
  faked_time_ = 0;
  if (accumulated_time_ >= frame_time) accumulated_time_ = 0.0;

  if (hooks_.stream_skew_seconds) {
    const double skew = with_context([&](UpdateContext& context) { return hooks_.stream_skew_seconds(context, accumulated_time_); });
    if (std::isfinite(skew)) accumulated_time_ += 1000.0 * skew;
  }
  run_step(hooks_.update_sockets);
  run_step(hooks_.update_net_connections);
  update_timers(dt_ms);
  apply_update([&](UpdateContext& context) {
    if (hooks_.stream_manager_tick) hooks_.stream_manager_tick(context, dt_ms);
  });
  audio_->tick();
}

void Player::update_timers(double dt_ms) {
  next_timer_delay_ = with_context([&](UpdateContext& context) { return run_due_timers(context, dt_ms); });
}

void Player::run_frame() {
  TraceSpan span(kTarget, "run_frame");
  const WorkLimit limit = load_mode_ == LoadMode::Blocking
                              ? WorkLimit::unbounded()
                              : WorkLimit::bounded(frame_clock::preload_budget(frame_rate_));
  const bool loaded = preload(limit);
  if (!loaded && load_mode_ != LoadMode::Streaming) return;

  with_context([&](UpdateContext& context) {
    frame_lifecycle::run_all_phases_avm2(context);
    if (hooks_.avm1_run_frame) hooks_.avm1_run_frame(context);
    if (hooks_.retire_finished_loaders) hooks_.retire_finished_loaders(context);
    if (hooks_.dispatch_sound_complete) hooks_.dispatch_sound_complete(context);
    if (hooks_.update_local_connections) hooks_.update_local_connections(context);
    if (!context.post_frame_callbacks.empty()) {
      std::vector<PostFrameCallback> callbacks = std::move(context.post_frame_callbacks);
      context.post_frame_callbacks.clear();
      for (auto& entry : callbacks) entry.callback(context, entry.object);
    }
    if (hooks_.run_actions) hooks_.run_actions(context);
  });
  run_step(hooks_.update_drag);
  run_step(hooks_.update_mouse_state);
  pay_collection_debt();
  redraw_needed_ = true;
}

bool Player::preload(const WorkLimit& limit) {
  return with_context([&](UpdateContext& context) {
    const std::optional<bool> root_read = hooks_.preload_root ? hooks_.preload_root(context, limit) : std::nullopt;
    bool answer = false;
    if (root_read.value_or(true)) answer = hooks_.run_preloads ? hooks_.run_preloads(context, limit) : true;
    if (hooks_.run_actions) hooks_.run_actions(context);
    return answer;
  });
}

void Player::render() {
  TraceSpan span(kTarget, "render");
  if (arena_borrow_ < 0) [[unlikely]]
    base::fatal("arena already mutably borrowed");
  const bool invalidated = arena_->mutate([](gc::Mutation&, PlayerRoot& root) { return root.stage.invalidated; });
  if (invalidated) {
    apply_update([&](UpdateContext& context) {
      if (hooks_.broadcast_frame_event) hooks_.broadcast_frame_event(context, "render");
      context.stage.invalidated = false;
    });
  }

  if (arena_borrow_ != 0) [[unlikely]]
    base::fatal("arena already borrowed");
  arena_borrow_ = -1;
  arena_->mutate([&](gc::Mutation& mc, PlayerRoot& root) {
    const StageState& stage = root.stage;
    const swf::Color background = (stage.window_mode == WindowMode::Transparent && !stage.fullscreen)
                                      ? kTransparent
                                      : stage.background_color.value_or(kWhite);
    RenderRequest request{mc, root, background, clock_};
    // The host is asked with how long the drawing has run, by the clock that
    // times scripts, as a long script asks it. Once it says stop, the rest of
    // the frame's work is told so at once, by every copy of the check.
    bool stopped = false;
    if (hooks_.script_interrupt) {
      request.work_interrupt = [&hook = hooks_.script_interrupt, &stopped, clock = script_clock_,
                                start = script_clock_->now()] {
        if (!stopped) stopped = hook(clock->now() - start);
        return stopped;
      };
    }
    if (renderer_.submit_frame) renderer_.submit_frame(request);
  });
  arena_borrow_ = 0;
  redraw_needed_ = false;
}

std::chrono::nanoseconds Player::time_til_next_frame() const {
  const double frame_time = frame_clock::frame_time_ms(frame_rate_);
  double t = frame_time;
  if (accumulated_time_ >= frame_time) {
    t = 0.0;
  } else if (accumulated_time_ > 0.0) {
    t = frame_time - accumulated_time_;
  }
  if (next_timer_delay_ && *next_timer_delay_ < t) t = *next_timer_delay_;
  const double ns = std::max(t, 0.0) * 1e6;
  return std::chrono::nanoseconds(
      static_cast<std::int64_t>(std::min<std::uint64_t>(numeric::saturating_u64(ns), INT64_MAX)));
}

void Player::set_viewport_dimensions(const ViewportDimensions& viewport) {
  with_context([&](UpdateContext& context) {
    viewport_ = viewport;
    if (renderer_.set_viewport_dimensions) renderer_.set_viewport_dimensions(viewport);
    if (hooks_.update_viewport_matrices) hooks_.update_viewport_matrices(context);
  });
}

void Player::set_background_color(std::optional<swf::Color> color) {
  with_context([&](UpdateContext& context) { context.stage.background_color = color; });
}

void Player::set_quality(StageQuality quality) {
  with_context([&](UpdateContext& context) {
    stage::store_quality(context.stage, quality);
    if (renderer_.set_quality) renderer_.set_quality(quality);
  });
}

void Player::set_letterbox(LetterboxMode mode) {
  with_context([&](UpdateContext& context) { context.stage.letterbox = mode; });
}

FetchFuture Player::fetch(Request request, std::uint8_t load_kind) {
  if (hooks_.check_url) {
    const UrlCheck checked = hooks_.check_url(request.url, compat_rules_, UrlRuleMode::Request, load_kind);
    if (checked.blocked) {
      return FetchFuture::ready(
          std::unexpected(FetchFailure{checked.url, loader::Error::blocked_host(checked.url)}));
    }
    request.url = checked.url;
  }
  FetchFuture inner = navigator_->fetch(std::move(request));
  // The response's final URL goes through the rules again, in response mode
  // (which rewrites but never blocks). Polled by the task pool with the
  // player unlocked: the rules are read under the lock.
  return FetchFuture([inner = std::move(inner), weak = self_handle_, load_kind]() mutable -> std::optional<FetchResult> {
    std::optional<FetchResult> response = inner.poll();
    if (!response || !*response) return response;
    const PlayerHandle player = weak.lock();
    if (!player) return response;
    auto guard = lock_player_or_die(*player);
    Player& locked = *guard;
    if (!locked.hooks_.check_url) return response;
    FetchResponse& fetched = ***response;
    UrlCheck final_check =
        locked.hooks_.check_url(fetched.url(), locked.compat_rules_, UrlRuleMode::Response, load_kind);
    if (final_check.url != fetched.url()) fetched.set_url(std::move(final_check.url));
    return response;
  });
}

void Player::flush_shared_objects() {
  if (!hooks_.flush_shared_objects) return;
  apply_update([&](UpdateContext& context) { hooks_.flush_shared_objects(context); });
}

}  // namespace kestrune
