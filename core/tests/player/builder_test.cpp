/*
 * Builds players through PlayerBuilder, then checks what the finished player, its stage and its
 * hooks report. Some tests call build() directly, while others pass a lambda to make_test_player,
 * which hands them the builder before the player exists and returns the handle along with a log.
 * Player state is read under the player's lock, and stage state through with_context while that
 * lock is held. The closing tests throw while the lock is held, to show that a poisoned lock comes
 * back empty from lock() and is fatal in lock_player_or_die.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/log.hpp"
#include "base/testing/fatal.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "player_fixture.hpp"
#include "render/recording_backend.hpp"

namespace kestrune {
namespace {

using testing::make_test_player;
using testing::one_frame_movie;

TEST(PlayerBuilder, BuildsWithNoBackendsAtAll) {
  PlayerHandle handle = PlayerBuilder().with_viewport_dimensions(550, 400, 2.0).build();
  // The guard lives to the end of the test, so the reads below and the with_context call happen
  // under one hold of the lock.
  auto player = lock_player_or_die(*handle);
  EXPECT_EQ(player->viewport_dimensions(), (ViewportDimensions{550, 400, 2.0}));
  EXPECT_EQ(player->frame_rate(), 12.0);
  EXPECT_FALSE(player->frame_rate_forced());
  EXPECT_EQ(player->player_version(), 32);
  // No movie was given, so the root movie is a placeholder that takes the player's version, while
  // is_movie stays false.
  EXPECT_EQ(player->root_movie()->version(), 32);
  EXPECT_FALSE(player->root_movie()->is_movie);
  EXPECT_EQ(player->play_state(), PlayState::Playing);
  EXPECT_EQ(player->load_mode(), LoadMode::Streaming);
  EXPECT_EQ(player->script_time_limit(), std::chrono::seconds(15));
  EXPECT_TRUE(player->redraw_needed());
  EXPECT_EQ(player->audio().type_id(), backend_type_id<NullAudioBackend>());
  EXPECT_EQ(player->navigator().type_id(), backend_type_id<NullNavigatorBackend>());
  EXPECT_EQ(player->storage().type_id(), backend_type_id<MemoryStorageBackend>());
  EXPECT_EQ(player->ui().type_id(), backend_type_id<NullUiBackend>());
  // The storage keeps shared objects for the run.
  player->storage().put("so", {7});
  EXPECT_EQ(player->storage().get("so"), (std::vector<std::uint8_t>{7}));
  EXPECT_EQ(player->system_info().language, Language::English);
  EXPECT_EQ(player->system_info().os, "Linux");
  EXPECT_EQ(player->system_info().capabilities, 0u);
  // The player's reference to itself has to be locked before use. Comparing equal to handle shows
  // that it leads to this very player and not to a second one.
  EXPECT_EQ(player->self_handle().lock(), handle);
  player->with_context([](UpdateContext& context) {
    EXPECT_EQ(context.stage.scale_mode, ScaleMode::ShowAll);
    EXPECT_EQ(context.stage.letterbox, LetterboxMode::On);
    EXPECT_EQ(context.stage.quality, StageQuality::High);
    EXPECT_FALSE(context.stage.use_bitmap_downsampling);
    EXPECT_TRUE(context.stage.allow_fullscreen);
  });
}

TEST(PlayerBuilder, MovieRateUnlessTheBuilderFixedOne) {
  auto from_movie = make_test_player([](PlayerBuilder& b) { b.with_movie(one_frame_movie(25.0)); });
  // Each lock() result here is a temporary that ends with its statement, so the next statement can
  // take the lock again.
  EXPECT_EQ(from_movie.lock()->frame_rate(), 25.0);
  EXPECT_FALSE(from_movie.lock()->frame_rate_forced());
  // Built at 12; installing the movie tells its rate, and so does the
  // context's check of the changed rate.
  EXPECT_EQ(from_movie.log->frame_rates, (std::vector<double>{12.0, 25.0, 25.0}));

  auto forced = make_test_player([](PlayerBuilder& b) { b.with_movie(one_frame_movie(25.0)).with_frame_rate(60.0); });
  EXPECT_EQ(forced.lock()->frame_rate(), 60.0);
  EXPECT_TRUE(forced.lock()->frame_rate_forced());
  // Two entries instead of three: the movie's 25 never replaces the forced 60, so there is no
  // changed rate for the context to report.
  EXPECT_EQ(forced.log->frame_rates, (std::vector<double>{60.0, 60.0})) << "built, then the movie installed";
}

TEST(PlayerBuilder, SpoofedUrlReplacesTheMoviesUrl) {
  std::string installed_url;
  auto test = make_test_player([&](PlayerBuilder& b) {
    EngineHooks hooks;
    // The hook records the URL as it stands when the root movie is installed. The spoofed URL must
    // therefore already be in the movie by then, not patched in afterwards.
    hooks.set_root_movie = [&](UpdateContext&, std::shared_ptr<const SwfMovie> movie) { installed_url = movie->url; };
    b.with_movie(one_frame_movie(25.0)).with_spoofed_url("http://spoofed.example/face.swf").with_engine_hooks(hooks);
  });
  EXPECT_EQ(installed_url, "http://spoofed.example/face.swf");
  EXPECT_EQ(test.lock()->spoofed_url(), "http://spoofed.example/face.swf");
}

// The last matrices update is the one of the builder's first viewport.
TEST(PlayerBuilder, EveryBuildLoadsTheBuiltinLibrariesFirst) {
  std::vector<std::string> steps;
  EngineHooks hooks;
  hooks.load_builtins_avm1 = [&](UpdateContext&) { steps.push_back("avm1"); };
  hooks.load_builtins_avm2 = [&](UpdateContext&) { steps.push_back("avm2"); };
  hooks.stage_post_instantiation = [&](UpdateContext&) { steps.push_back("stage"); };
  hooks.update_viewport_matrices = [&](UpdateContext&) { steps.push_back("matrices"); };
  PlayerBuilder builder;
  builder.with_engine_hooks(hooks);
  auto handle = builder.build();
  // The whole list is compared, so an added, missing or reordered hook call fails here. Both
  // builtin loads come before any matrices update and before the stage hook.
  EXPECT_EQ(steps, (std::vector<std::string>{"avm1", "avm2", "matrices", "matrices", "stage", "matrices", "matrices"}));
}

TEST(PlayerBuilder, StageOptionsReachTheStage) {
  // Where the defaults test above checks the same option, the value here differs from its default,
  // for example NoScale against ShowAll, Best against High and 9 against 32. A setter that did
  // nothing would show up.
  auto test = make_test_player([](PlayerBuilder& b) {
    b.with_align(kAlignTop | kAlignLeft)
        .with_forced_align(true)
        .with_scale_mode(ScaleMode::NoScale)
        .with_forced_scale_mode(true)
        .with_allow_fullscreen(false)
        .with_fullscreen(true)
        .with_letterbox(LetterboxMode::Off)
        .with_quality(StageQuality::Best)
        .with_autoplay(false)
        .with_player_version(9)
        .with_load_mode(LoadMode::Delayed);
  });
  auto player = test.lock();
  // There is no separate play state option in this chain; turning autoplay off is what starts the
  // player Paused.
  EXPECT_EQ(player->play_state(), PlayState::Paused);
  EXPECT_EQ(player->load_mode(), LoadMode::Delayed);
  EXPECT_EQ(player->root_movie()->version(), 9);
  player->with_context([](UpdateContext& context) {
    EXPECT_EQ(context.stage.align, kAlignTop | kAlignLeft);
    EXPECT_TRUE(context.stage.forced_align);
    EXPECT_EQ(context.stage.scale_mode, ScaleMode::NoScale);
    EXPECT_TRUE(context.stage.forced_scale_mode);
    EXPECT_FALSE(context.stage.allow_fullscreen);
    EXPECT_TRUE(context.stage.fullscreen);
    EXPECT_EQ(context.stage.letterbox, LetterboxMode::Off);
    // No builder call sets this flag. It is true with quality Best here and false with the default
    // High in the first test.
    EXPECT_TRUE(context.stage.use_bitmap_downsampling);
    EXPECT_EQ(context.player_version, 9);
  });
}

TEST(PlayerBuilder, DisabledOptimizerIsWarnedAbout) {
  // The capture has to exist before the player is built, because the warning is logged during the
  // build.
  base::log::Capture capture("warn");
  auto test = make_test_player([](PlayerBuilder& b) { b.with_avm2_optimizer_enabled(false); });
  EXPECT_TRUE(capture.contains("kestrune_core::player", base::log::Level::Warn,
                               "AVM2 optimizer disabled: bytecode is verified in full, its operations run without "
                               "rewrites"));
}

TEST(PlayerBuilder, LanguageComesFromTheUiBackend) {
  class GermanUi final : public NullUiBackend {
  public:
    // The region part must not get in the way: "de-AT" still has to end up as plain
    // Language::German.
    LanguageIdentifier language() const override { return LanguageIdentifier::parse("de-AT"); }
  };
  auto test = make_test_player([](PlayerBuilder& b) { b.with_ui(std::make_unique<GermanUi>()); });
  EXPECT_EQ(test.lock()->system_info().language, Language::German);
}

TEST(PlayerBuilder, HostRecordsAreCopied) {
  CompatibilityRules rules{
      CompatibilityRuleSet{"mirror", {UrlRewriteRule{"*.a.b", "c.d", UrlRuleMode::Request, 1}}, {}}};
  auto test = make_test_player([&](PlayerBuilder& b) {
    b.with_key_mapping(KeyMapping{{65, 66}})
        .with_page_url("http://page/")
        .with_compatibility_rules(rules)
        .with_script_time_limit(std::chrono::seconds(3));
  });
  auto player = test.lock();
  EXPECT_EQ(player->input().key_mapping, (KeyMapping{{65, 66}}));
  // The key mapping comes from the host, but the rest of the input state starts empty: no key is
  // down and no click is remembered.
  EXPECT_TRUE(player->input().pressed_keys.empty());
  EXPECT_FALSE(player->input().last_click);
  EXPECT_EQ(player->page_url(), "http://page/");
  // An assertion, not an expectation, since the next line indexes element 0 and must not run on an
  // empty set.
  ASSERT_EQ(player->compat_rules().size(), 1u);
  EXPECT_EQ(player->compat_rules()[0].name, "mirror");
  EXPECT_EQ(player->script_time_limit(), std::chrono::seconds(3));
}

// A holder that leaves by an exception may have left the player half-changed.
void poison(const PlayerHandle& handle) {
  try {
    // The guard must still be in scope when the exception is thrown. Its destructor then runs
    // during unwinding, and that is what marks the lock as poisoned.
    auto guard = lock_player_or_die(*handle);
    throw std::runtime_error("host failure while the player was locked");
  } catch (const std::runtime_error&) {
  }
}

TEST(PlayerBuilder, AGivenRenderBackendIsTheOneThatDraws) {
  auto owned = std::make_unique<render::testing::RecordingRenderBackend>(ViewportDimensions{1100, 600, 1.0});
  // The reference is taken before the unique_ptr is moved into the builder. The move changes the
  // owner but not the object's address, so it stays valid for as long as the player keeps the
  // backend.
  const render::testing::RecordingRenderBackend& backend = *owned;
  auto player = make_test_player(
      [&](PlayerBuilder& b) { b.with_movie(one_frame_movie(30.0, 8)).with_render_backend(std::move(owned)); });
  player.lock()->set_background_color(swf::Color{1, 2, 3, 255});
  player.lock()->set_quality(StageQuality::Low);
  player.lock()->render();
  ASSERT_EQ(backend.frames().size(), 1u);
  EXPECT_EQ(backend.frames()[0].clear, (swf::Color{1, 2, 3, 255}));
  EXPECT_EQ(backend.quality(), StageQuality::Low);
}

TEST(PlayerBuilder, PoisonedPlayerLockIsReported) {
  auto test = make_test_player();
  // This lock is a temporary released at the end of the line; poison needs to take the same lock
  // next.
  EXPECT_TRUE(test.handle->lock().has_value());
  poison(test.handle);
  EXPECT_TRUE(test.handle->is_poisoned());
  // A poisoned lock is reported through an empty result, so callers of lock() have to check it
  // before use.
  EXPECT_FALSE(test.handle->lock().has_value());
}

// GoogleTest runs suites whose names end in DeathTest ahead of the others, which is why this test
// has a suite name of its own.
TEST(PlayerBuilderDeathTest, PoisonedLockEndsLoadTasks) {
  auto test = make_test_player();
  poison(test.handle);
  OSTREL_EXPECT_FATAL((void)lock_player_or_die(*test.handle), "the player's lock is poisoned");
}

}  // namespace
}  // namespace kestrune
