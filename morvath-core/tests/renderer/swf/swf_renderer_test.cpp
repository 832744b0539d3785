// The SWF face's set-up (its order, its log lines, the retry on every back-end
// and how each failure ends) and its per-frame drive of the player, on a GPU
// the test controls and a clock that moves only when told.
#include "morvath/renderer/swf/swf_renderer.hpp"

#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/player/player.hpp"
#include "morvath/view.hpp"
#include "support/fakes.hpp"
#include "support/swf_face.hpp"

namespace morvath::renderer::swf {
namespace {

using namespace std::chrono_literals;
using morvath::testing::FakeGpu;
using morvath::testing::MovieSpec;
using morvath::testing::SizedWindow;
using morvath::testing::write_movie;

// These tests run SwfRenderer from set-up to drawing, with a fake GPU, a fixed-size window and a
// manual clock in place of the real ones. Set-up parses the movie, obtains a GPU context and
// device, makes a backend of the window's size and builds the player, and a failure at one step
// must stop the later ones. After that, a test advances the clock and then calls render, which
// hands the elapsed time to the player. The fake GPU records the contexts and backend sizes
// requested and the frames drawn, and the player's state is read through its lock.
constexpr std::string_view kRendererTarget = "morvath_core::renderer::swf::renderer";

// Holds what a renderer is built from. A test that needs another window or a GPU failure must set
// it before calling create, since the choices are made during set-up.
class SwfRendererTest : public ::testing::Test {
protected:
  RendererResult<std::unique_ptr<SwfRenderer>> create(const MovieSpec& wanted = {}, const Settings& settings = {}) {
    // The movie is kept in a member because create receives only a span over it. The message card
    // test also reuses these bytes to build a view after the renderer has failed.
    bytes_ = write_movie(wanted);
    return SwfRenderer::create(std::span<const std::uint8_t>(bytes_), window_, settings, gpu_, clock_);
  }
  // What the player has gathered towards its next frame.
  static double accumulated(SwfRenderer& renderer) {
    // The lock is a temporary released at the end of this statement, so a render call that follows
    // can take it.
    return kestrune::lock_player_or_die(*renderer.player())->accumulated_time();
  }

  base::ManualClock clock_;
  FakeGpu gpu_;
  std::shared_ptr<platform::Window> window_ = std::make_shared<SizedWindow>(800, 600, 1.0);
  std::vector<std::uint8_t> bytes_;
};

TEST_F(SwfRendererTest, SetUpLogsTheMovieAndEachPhaseInOrder) {
  // Two targets are captured because the loading lines and the start-up timings are logged under
  // different names.
  base::log::Capture capture("morvath_core::renderer::swf=info,morvath_core::timing=info");
  clock_.advance(1s);
  auto renderer = create();
  ASSERT_TRUE(renderer) << renderer.error().message;
  std::vector<std::string> messages;
  for (const auto& record : capture.records()) messages.push_back(record.message);
  const std::vector<std::string> prefixes = {
      "Loading embedded SWF: ",      "SWF loaded: 550x400 at 50 fps, version 7",
      "Startup: swf parse took ",    "Startup: gpu init took ",
      "Startup: player build took ", "Startup: total ",
  };
  // Asserted before the loop, which indexes messages by the length of prefixes. The exact count
  // also rejects extra lines. Prefixes are compared so that byte counts and durations stay open.
  ASSERT_EQ(messages.size(), prefixes.size()) << ::testing::PrintToString(messages);
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    EXPECT_TRUE(messages[i].starts_with(prefixes[i])) << messages[i] << " should start with " << prefixes[i];
  }
  // The primary back-ends succeeded, so no second context was requested.
  EXPECT_EQ(gpu_.contexts, std::vector<gpu::Backends>{gpu::Backends::primary()});
  EXPECT_EQ(gpu_.backend_sizes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{800, 600}}));
  // No frame time exists until the first render call.
  EXPECT_FALSE((*renderer)->next_frame_time().has_value());
}

TEST_F(SwfRendererTest, SettingsBecomeMovieParameters) {
  auto renderer = create({}, {.seconds = false, .glass = true});
  ASSERT_TRUE(renderer) << renderer.error().message;
  // The lock ends with this statement, but the reference remains usable because the renderer still
  // holds the player, which holds the movie.
  const auto& parameters = kestrune::lock_player_or_die(*(*renderer)->player())->root_movie()->parameters;
  EXPECT_EQ(parameters, (std::vector<std::pair<std::string, std::string>>{{"seconds_visible", "false"},
                                                                          {"glass_visible", "true"}}));
  auto plain = create();
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_TRUE(kestrune::lock_player_or_die(*(*plain)->player())->root_movie()->parameters.empty());
}

TEST_F(SwfRendererTest, WithoutAnAdapterOnThePrimaryBackEndsEveryBackEndIsTried) {
  base::log::Capture capture("morvath_core::renderer::swf=info");
  // Makes the fake refuse this one set of back-ends with the given error, while all others still
  // succeed.
  gpu_.no_adapter.emplace_back(gpu::Backends::primary(), RendererError::no_adapter("Failed to find adapter: none"));
  auto renderer = create();
  ASSERT_TRUE(renderer) << renderer.error().message;
  // The refused request is recorded too, so the list shows both the attempts and their order.
  EXPECT_EQ(gpu_.contexts, (std::vector<gpu::Backends>{gpu::Backends::primary(), gpu::Backends::all()}));
  // Counted rather than merely searched for, so that a retry line logged twice would fail the
  // test.
  std::size_t retries = 0;
  for (const auto& record : capture.records()) {
    if (record.message.starts_with("No adapter on the primary backends")) {
      ++retries;
      EXPECT_EQ(record.message, "No adapter on the primary backends (Failed to find adapter: none), trying all");
      EXPECT_EQ(record.level, base::log::Level::Info);
      EXPECT_EQ(record.target, kRendererTarget);
    }
  }
  EXPECT_EQ(retries, 1u);
  // And it plays.
  clock_.advance(20ms);
  ASSERT_TRUE((*renderer)->render({}));
  EXPECT_EQ(gpu_.backend->frames().size(), 1u);
}

TEST_F(SwfRendererTest, NoAdapterAnywhereGivesTheMessageCard) {
  gpu_.no_adapter.emplace_back(gpu::Backends::primary(), RendererError::no_adapter("Failed to find adapter: primary"));
  // The two refusals carry different texts, which lets the test tell that the error returned is
  // that of the last attempt.
  gpu_.no_adapter.emplace_back(gpu::Backends::all(), RendererError::no_adapter("Failed to create surface: all"));
  auto renderer = create();
  ASSERT_FALSE(renderer);
  EXPECT_EQ(renderer.error(), RendererError::no_adapter("Failed to create surface: all"));

  // The view answers it with the card.
  morvath::testing::FakeFactories fakes;
  // Only the SWF factory is replaced by the real renderer on the refusing GPU. The message card
  // stays a fake that records its title.
  RendererFactories factories = fakes.make();
  factories.swf = [this](const SwfInput& movie, const RendererFactories::Window& window, const Settings& settings,
                         const RunEndCheck&) -> RendererResult<std::unique_ptr<ClockRenderer>> {
    return OSTREL_TRY(SwfRenderer::create(movie, window, settings, gpu_, clock_));
  };
  auto view = View::create(Content::from_bytes(bytes_), window_, {}, 1000, clock_, factories);
  // The view is created successfully although its renderer was not: a missing adapter is shown to
  // the user instead of ending the run.
  ASSERT_TRUE(view) << view.error().message;
  EXPECT_EQ(fakes.message_title, std::string(kNoGpuTitle));
}

TEST_F(SwfRendererTest, LaterGpuFailuresEndTheRunWithTheirTexts) {
  gpu_.device_error = RendererError::other("Failed to create device: refused");
  auto device = create();
  ASSERT_FALSE(device);
  EXPECT_EQ(device.error(), RendererError::other("Failed to create device: refused"));
  // The device comes before the backend, so a refused device must leave no backend requested.
  EXPECT_TRUE(gpu_.backend_sizes.empty());

  // Cleared so that the second attempt gets past the device and reaches the backend failure.
  gpu_.device_error.reset();
  gpu_.backend_error = "Render target texture cannot be larger than 8192px on either dimension (requested 9000 x 600)";
  auto backend = create();
  ASSERT_FALSE(backend);
  // The backend's text gains a prefix naming the step, whereas the device's error above came
  // through unchanged.
  EXPECT_EQ(backend.error(),
            RendererError::other("Failed to create Kestrune renderer: Render target texture cannot be larger than "
                                 "8192px on either dimension (requested 9000 x 600)"));
}

TEST_F(SwfRendererTest, BadMoviesFailWithTheLoadersText) {
  // The built-in movie damaged: the message card names why; a file: the run ends.
  const std::vector<std::uint8_t> junk = {'F', 'W', 'S', 7, 1, 0, 0, 0};
  auto embedded = SwfRenderer::create(std::span<const std::uint8_t>(junk), window_, {}, gpu_, clock_);
  ASSERT_FALSE(embedded);
  // The kind depends on where the movie came from: Unreadable for embedded bytes, Other for a
  // path. This is what lets a caller treat the two differently.
  EXPECT_EQ(embedded.error().kind, RendererError::Kind::Unreadable);
  EXPECT_TRUE(embedded.error().message.starts_with("Failed to load embedded SWF: ")) << embedded.error().message;
  auto file = SwfRenderer::create(std::string("/no/such/clock.swf"), window_, {}, gpu_, clock_);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind, RendererError::Kind::Other);
  EXPECT_TRUE(file.error().message.starts_with("Failed to read SWF: ")) << file.error().message;
  // Neither attempt touched the GPU, because the movie is loaded first.
  EXPECT_TRUE(gpu_.contexts.empty());
}

TEST_F(SwfRendererTest, AMinimisedWindowIsSetUpAtOnePixelWithItsScaleFactor) {
  window_ = std::make_shared<SizedWindow>(0, 0, 2.0);
  auto renderer = create();
  ASSERT_TRUE(renderer) << renderer.error().message;
  // Each zero side is raised to 1, so the backend is never asked for an empty target. The scale
  // factor of 2.0 is passed on unchanged.
  EXPECT_EQ(gpu_.backend_sizes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1}}));
  const auto viewport = kestrune::lock_player_or_die(*(*renderer)->player())->viewport_dimensions();
  EXPECT_EQ(viewport.width, 1u);
  EXPECT_EQ(viewport.height, 1u);
  EXPECT_EQ(viewport.scale_factor, 2.0);
}

TEST_F(SwfRendererTest, EachFrameTicksTheTimeSinceThePreviousOne) {
  // At one frame a second no frame runs in these ticks: what they add up is
  // exactly the time the renderer handed the player.
  auto renderer = create({.frame_rate_raw = 256});
  ASSERT_TRUE(renderer) << renderer.error().message;
  // Read after set-up and subtracted below, so the test doesn't depend on the player starting from
  // zero.
  const double before = accumulated(**renderer);
  clock_.advance(25ms);  // since the end of set-up
  ASSERT_TRUE((*renderer)->render({}));
  EXPECT_DOUBLE_EQ(accumulated(**renderer) - before, 25.0);
  // The extra 500 ns is 0.0005 ms, so the sum is 25 + 40.0005 = 65.0005 ms. Rounding to whole
  // milliseconds would lose it and let the movie drift.
  clock_.advance(40ms + 500ns);
  ASSERT_TRUE((*renderer)->render({}));
  EXPECT_DOUBLE_EQ(accumulated(**renderer) - before, 65.0005);
}

TEST_F(SwfRendererTest, TheNextFrameTimeIsWhenThePlayersNextFrameIsDue) {
  auto renderer = create({.frame_rate_raw = 256});
  ASSERT_TRUE(renderer) << renderer.error().message;
  clock_.advance(100ms);
  const auto drawn = clock_.now();
  ASSERT_TRUE((*renderer)->render({}));
  // One frame lasts 1000 ms. If the player has gathered 100 ms, 900 ms remain and the next frame
  // is due 900 ms after the moment of drawing.
  const double remaining = 1000.0 - accumulated(**renderer);
  ASSERT_TRUE((*renderer)->next_frame_time().has_value());
  EXPECT_EQ(*(*renderer)->next_frame_time(),
            drawn + std::chrono::nanoseconds(static_cast<std::int64_t>(remaining * 1e6)));
}

TEST_F(SwfRendererTest, HostileHeadersNeitherFailNorKeepTheLoopAwake) {
  struct Case {
    const char* what;
    MovieSpec wanted;
  };
  // A raw rate of -1 has all sixteen bits set, which read unsigned is 65535 / 256, about 255.99
  // frames a second. Such a frame lasts about 3.9 ms, yet the wait checked below must still be at
  // least 10 ms.
  const Case cases[] = {
      {"frame rate 0", {.frame_rate_raw = 0}},
      {"frame rate 255.99 (a negative word)", {.frame_rate_raw = -1}},
      {"stage of 0 by 0", {.width_px = 0, .height_px = 0}},
      {"stage of 65,535 pixels", {.width_px = 65535, .height_px = 65535}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto renderer = create(c.wanted);
    ASSERT_TRUE(renderer) << renderer.error().message;
    EXPECT_EQ(gpu_.backend_sizes.back(), std::pair(800u, 600u));  // the window's size, whatever the stage's
    // Steps of 1 ms imitate a loop woken well before the next frame is due, and the wait must hold
    // after each of them.
    for (int frame = 0; frame < 5; ++frame) {
      clock_.advance(1ms);
      ASSERT_TRUE((*renderer)->render({}));
      ASSERT_TRUE((*renderer)->next_frame_time().has_value());
      // The loop sleeps until then: several milliseconds, never "now".
      EXPECT_GE(*(*renderer)->next_frame_time() - clock_.now(), 10ms);
    }
  }
}

TEST_F(SwfRendererTest, AFrameIsDrawnOnlyWhenThePlayerNeedsARedraw) {
  auto renderer = create();  // 50 frames a second: one every 20 ms
  ASSERT_TRUE(renderer) << renderer.error().message;
  clock_.advance(20ms);
  ASSERT_TRUE((*renderer)->render({}));
  ASSERT_EQ(gpu_.backend->frames().size(), 1u);
  // The first frame went to a hidden window; the call after it, once the
  // window is shown, presents the same frame again.
  clock_.advance(1ms);
  ASSERT_TRUE((*renderer)->render({}));
  ASSERT_EQ(gpu_.backend->frames().size(), 2u);
  // Woken early: no movie frame is due, nothing changed, nothing is drawn.
  clock_.advance(4ms);
  ASSERT_TRUE((*renderer)->render({}));
  EXPECT_EQ(gpu_.backend->frames().size(), 2u);
  // The next movie frame is drawn, but it shows what the screen already shows:
  // the backend is not asked again, however long the picture stays the same.
  clock_.advance(15ms);
  ASSERT_TRUE((*renderer)->render({}));
  EXPECT_EQ(gpu_.backend->frames().size(), 2u);
  // The player's request for a redraw is cleared even though the backend was not asked, so the
  // skipped picture doesn't stay pending.
  EXPECT_FALSE(kestrune::lock_player_or_die(*(*renderer)->player())->redraw_needed());
  // 150 steps of 20 ms cover three seconds, with a movie frame due at each step.
  for (int i = 0; i < 150; ++i) {
    clock_.advance(20ms);
    ASSERT_TRUE((*renderer)->render({}));
  }
  EXPECT_EQ(gpu_.backend->frames().size(), 2u);
  // Until the window system loses the picture: the next call presents it
  // again, even between two movie frames, and only that call.
  (*renderer)->picture_lost();
  clock_.advance(1ms);
  ASSERT_TRUE((*renderer)->render({}));
  EXPECT_EQ(gpu_.backend->frames().size(), 3u);
  // Together with the 1 ms above this completes another 20 ms frame, which again shows an
  // unchanged picture.
  clock_.advance(19ms);
  ASSERT_TRUE((*renderer)->render({}));
  EXPECT_EQ(gpu_.backend->frames().size(), 3u);
}

TEST_F(SwfRendererTest, ResizeKeepsTheScaleFactorAndIgnoresAZeroSide) {
  window_ = std::make_shared<SizedWindow>(800, 600, 1.5);
  auto renderer = create();
  ASSERT_TRUE(renderer) << renderer.error().message;
  // Takes the lock afresh on each call and releases it before returning, so the resize calls in
  // between can reach the player.
  const auto viewport = [&] { return kestrune::lock_player_or_die(*(*renderer)->player())->viewport_dimensions(); };
  (*renderer)->resize(0, 0);
  (*renderer)->resize(0, 300);
  (*renderer)->resize(300, 0);
  // One zero side is enough to ignore the whole resize; the other side is not applied on its own.
  EXPECT_EQ(viewport().width, 800u);
  EXPECT_EQ(viewport().height, 600u);
  (*renderer)->resize(1024, 768);
  EXPECT_EQ(viewport().width, 1024u);
  EXPECT_EQ(viewport().height, 768u);
  EXPECT_EQ(viewport().scale_factor, 1.5);
  // The backend has to follow as well as the player, or the two would work at different sizes.
  EXPECT_EQ(gpu_.backend->viewport_dimensions().width, 1024u);
  EXPECT_EQ(gpu_.backend->viewport_dimensions().height, 768u);
}

TEST_F(SwfRendererTest, APoisonedPlayerLockSkipsTheFrame) {
  auto renderer = create({.frame_rate_raw = 256});
  ASSERT_TRUE(renderer) << renderer.error().message;
  clock_.advance(20ms);
  ASSERT_TRUE((*renderer)->render({}));
  // Kept so that the skipped frame can be shown to leave the schedule as it was.
  const auto next = (*renderer)->next_frame_time();
  try {
    // The exception leaves this block while the guard is held, and a lock released during
    // unwinding marks the player as poisoned.
    auto held = (*renderer)->player()->lock();
    throw std::runtime_error("a frame failed");
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE((*renderer)->player()->is_poisoned());

  base::log::Capture capture("morvath_core::renderer::swf=debug");
  clock_.advance(20ms);
  // A skipped frame still counts as success, so one failed frame doesn't end the run.
  EXPECT_TRUE((*renderer)->render({}));
  EXPECT_EQ((*renderer)->next_frame_time(), next);
  (*renderer)->resize(640, 480);
  EXPECT_TRUE(capture.contains(kRendererTarget, base::log::Level::Debug, "Player lock poisoned: "));
  // The resize to 640 by 480 was skipped as well, leaving the backend at the 800 it was set up
  // with.
  EXPECT_EQ(gpu_.backend->viewport_dimensions().width, 800u);
}

}  // namespace
}  // namespace morvath::renderer::swf
