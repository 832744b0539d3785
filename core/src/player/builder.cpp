#include "core/player/builder.hpp"

#include "core/player/wiring/avm1_hooks.hpp"
#include "core/player/wiring/avm2_hooks.hpp"
#include "core/player/wiring/avm2_library.hpp"
#include "core/player/wiring/button_hooks.hpp"
#include "core/player/wiring/edit_text.hpp"
#include "core/player/wiring/focus_hooks.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/wiring/sound_hooks.hpp"
#include "core/player/wiring/stream_host.hpp"
#include "core/display_object/stage.hpp"

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/runtime/i18n.hpp"
#include "render/null_backend.hpp"
#include "core/player/player.hpp"
#include "core/player/load_manager.hpp"
#include "core/player/drag_update.hpp"
#include "core/player/mouse_update.hpp"
#include "core/player/required_hooks.hpp"

namespace kestrune {

namespace {
constexpr std::string_view kBuilderLog = "kestrune_core::player";

void run_hook(const EngineHooks::Step& hook, UpdateContext& context) {
  if (hook) hook(context);
}

}  // namespace

std::shared_ptr<const SwfMovie> empty_movie(std::uint8_t version) {
  auto movie = std::make_shared<SwfMovie>();
  movie->header.header.version = version;
  movie->header.header.num_frames = 1;
  movie->is_movie = false;
  return movie;
}

PlayerBuilder& PlayerBuilder::with_render_backend(std::unique_ptr<render::RenderBackend> backend) {
  std::shared_ptr<render::RenderBackend> owned(std::move(backend));
  renderer_ = display_object::render_seam(*owned);
  // The seam's drawing step keeps the backend alive for as long as the seam.
  renderer_.submit_frame = [submit = std::move(renderer_.submit_frame), owned](const RenderRequest& request) {
    submit(request);
  };
  return *this;
}

PlayerHandle PlayerBuilder::build() {
  // 1. Null backends for the missing ones.
  if (!audio_) audio_ = std::make_unique<NullAudioBackend>();
  if (!log_) log_ = std::make_unique<DefaultLogBackend>();
  if (!navigator_) navigator_ = std::make_unique<NullNavigatorBackend>();
  if (!storage_) storage_ = std::make_unique<MemoryStorageBackend>();
  if (!ui_) ui_ = std::make_unique<NullUiBackend>();
  if (!video_) video_ = std::make_unique<NullVideoBackend>();
  if (!fs_commands_) fs_commands_ = std::make_unique<NullFsCommandProvider>();
  if (!renderer_.backend) {
    // Scripts' pixel stores register with a backend even where nothing is
    // drawn; the seam's steps keep this one alive for as long as the seam.
    std::shared_ptr<render::RenderBackend> null_backend = std::make_shared<render::NullRenderer>(viewport_);
    renderer_.backend = null_backend.get();
    renderer_.set_viewport_dimensions = [inner = std::move(renderer_.set_viewport_dimensions),
                                         null_backend](const ViewportDimensions& viewport) {
      null_backend->set_viewport_dimensions(viewport);
      if (inner) inner(viewport);
    };
  }
  const base::Clock& clock = clock_ ? *clock_ : base::SystemClock::instance();
  // The display list's steps, where the host installed none of its own.
  display_object::install_player_hooks(hooks_);
  avm1::install_player_hooks(hooks_);
  avm2::install_player_hooks(hooks_);
  audio::install_player_hooks(hooks_);
  edit_text_player::install_hooks(hooks_.display);
  install_load_hooks(hooks_);
  streams_player::install_hooks(hooks_);
  player::install_mouse_hooks(hooks_);
  player::install_drag_hooks(hooks_);
  player::install_button_hooks(hooks_);
  player::install_focus_hooks(hooks_);
  require_installed_hooks(hooks_);

  // 2. The user's language.
  const LanguageIdentifier language = ui_->language();
  // 3. The placeholder root movie.
  const std::uint8_t version = player_version_.value_or(kDefaultPlayerVersion);
  std::shared_ptr<const SwfMovie> placeholder = empty_movie(version);

  // 4. The cell exists before the player, so that the player can point to it.
  // Releasing the last strong handle flushes the shared objects first.
  PlayerHandle cell(new PlayerCell(), [](PlayerCell* released) {
    if (released->has_value()) {
      if (auto guard = released->lock()) {
        (*guard)->flush_shared_objects();
      } else {
        base::log::error(kBuilderLog, "The player's lock is poisoned; its shared objects are not flushed");
      }
      released->reset();
    }
    delete released;
  });

  // 5. and 6. The player's records and its arena.
  SystemInfo system_info;
  system_info.language = i18n::language_from_code(language);
  std::shared_ptr<ExternalInterfaceProvider> provider(std::move(external_provider_));
  auto arena = std::make_unique<gc::Arena<PlayerRoot>>([&](gc::Mutation& mc) {
    StageState stage;
    stage.movie = placeholder;
    stage.fullscreen = fullscreen_;
    AvmStringInterner strings(mc);
    StringContext sc{mc, strings};
    avm1::Avm1 avm1(sc, version);
    avm1::DisplayListState avm1_display = avm1::DisplayListState::from_globals(avm1);
    avm2::Avm2 avm2(mc, strings);
    avm2.player_version = version;
    avm2.player_runtime = runtime_kind_ == 0 ? avm2::PlayerRuntime::FlashPlayer : avm2::PlayerRuntime::Air;
    avm2.optimizer_enabled = avm2_optimizer_enabled_;
    avm2.is_debug = trace_uncaught_errors_;
    avm2.time_limit.max_duration = script_time_limit_;
    return PlayerRoot{std::move(strings),
                      Timers(),
                      std::move(stage),
                      Sockets(),
                      NetConnections(),
                      LocalConnections(),
                      {},
                      std::nullopt,
                      ExternalInterface(std::move(fs_commands_), provider),
                      {},
                      stage::empty(mc, placeholder),
                      Library(),
                      DisplayState(),
                      std::move(avm1),
                      avm1::ActionQueue(),
                      std::move(avm1_display),
                      std::move(avm2)};
  });

  arena->set_budget(memory_budget_);
  // Both global environments live as long as the player: a collection
  // paced from an empty arena would only trace them in the first frame.
  arena->settle_debt();

  const bool frame_rate_forced = frame_rate_.has_value();
  // 7. Every field into the cell.
  cell->emplace(PlayerParts{
      .clock = &clock,
      .script_clock = script_clock_ ? script_clock_ : &clock,
      .audio = std::move(audio_),
      .navigator = std::move(navigator_),
      .storage = std::move(storage_),
      .ui = std::move(ui_),
      .log = std::move(log_),
      .video = std::move(video_),
      .renderer = std::move(renderer_),
      .hooks = std::move(hooks_),
      .arena = std::move(arena),
      .root_movie = placeholder,
      .self_handle = cell,
      .system_info = std::move(system_info),
      .compat_rules = std::move(compat_rules_),
      .page_url = std::move(page_url_),
      .spoofed_url = spoofed_url_,
      .key_mapping = std::move(key_mapping_),
      .script_time_limit = script_time_limit_,
      .viewport = viewport_,
      .frame_rate = frame_rate_.value_or(kDefaultFrameRate),
      .frame_rate_forced = frame_rate_forced,
      .player_version = version,
      .runtime_kind = runtime_kind_,
      .trace_uncaught_errors = trace_uncaught_errors_,
      .play_state = autoplay_ ? PlayState::Playing : PlayState::Paused,
      .load_mode = load_mode_,
  });
  auto guard = lock_player_or_die(*cell);
  Player& player = *guard;

  // 8. Built-in libraries and the stage's set-up.
  player.with_context([&](UpdateContext& context) {
    if (!avm2_optimizer_enabled_) {
      // Verification and the type analysis run either way; only the rewrites
      // of the analysed operations are left out.
      base::log::warn(kBuilderLog,
                      "AVM2 optimizer disabled: bytecode is verified in full, its operations run without rewrites");
    }
    run_hook(context.hooks.load_builtins_avm1, context);
    // A movie without AS3 gets the AVM2 library on its first use.
    const bool defer_avm2 = movie_ && !movie_->is_action_script_3();
    avm2::load_or_defer_library(context, defer_avm2);
    StageState& stage = context.stage;
    if (!stage.forced_align) {
      stage.align = align_;
      run_hook(context.hooks.update_viewport_matrices, context);
    }
    stage.forced_align = forced_align_;
    stage.scale_mode = scale_mode_;
    run_hook(context.hooks.update_viewport_matrices, context);
    stage.forced_scale_mode = forced_scale_mode_;
    stage.allow_fullscreen = allow_fullscreen_;
    // The stage's AS3 object comes with the library.
    if (!context.avm2.library_deferred) run_hook(context.hooks.stage_post_instantiation, context);
    run_hook(context.hooks.update_viewport_matrices, context);
  });
  // 9. and 10.
  player.audio().set_frame_rate(player.frame_rate());
  player.set_letterbox(letterbox_);
  player.set_quality(quality_);
  player.set_viewport_dimensions(viewport_);

  // 11. The movie, under its spoofed URL when one is set.
  if (movie_) {
    std::shared_ptr<const SwfMovie> movie = movie_;
    if (spoofed_url_) {
      auto spoofed = std::make_shared<SwfMovie>(*movie_);
      spoofed->url = *spoofed_url_;
      movie = std::move(spoofed);
    }
    player.with_context([&](UpdateContext& context) { context.hooks.set_root_movie(context, movie); });
  }
  // 12.
  return cell;
}

}  // namespace kestrune
