/*
 * Runs the stage operations against a real arena: installing a root movie, laying the stage out
 * again, and changing scale mode, alignment, background and full screen. Settings live in a
 * StageState outside the arena, while the computed sizes and matrices are kept in the stage
 * object's own record. Each operation reads the settings and updates that record, and tells the
 * script side through hooks or events. Tests install a root movie first, because the layout
 * depends on its size, and then check both the record and the notices sent.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/display_object/stage.hpp"
#include "display_fixture.hpp"

namespace kestrune {
namespace {

struct StageTest : ::testing::Test {
  test::DisplayArena fx;
  StageState settings;
  // With the default ShowAll mode and a 550 by 400 movie this window gives a scale of 1.5 and a
  // left offset of 2750 twips, the number the tests below rely on.
  render::ViewportDimensions window{1100, 600, 1.0};
};

TEST_F(StageTest, TheRootMovieGoesToDepthZeroWithItsParametersAndVersion) {
  base::log::Capture capture("info");
  auto movie = std::make_shared<SwfMovie>(*test::header_movie(8, false));
  // The rate is stored in 256ths of a frame, so a raw value of 24 * 256 reads back as 24.0.
  movie->header.header.frame_rate = swf::Fixed8::from_raw(24 * 256);
  // One parameter uses the name that the player defines itself. The final check shows both being
  // defined, the player's value last, so a movie's parameter cannot replace the real version.
  movie->parameters = {{"a", "1"}, {"$version", "x"}};
  std::vector<std::pair<std::string, std::string>> defined;
  fx.run([&](DisplayContext& ctx) {
    ctx.own_hooks().define_root_value = [&](DisplayContext&, DisplayObject, std::string_view name, std::string_view value) {
      defined.emplace_back(name, value);
    };
    // The script side gives an AVM1 root its object; only then are the values defined.
    ctx.own_hooks().install_root_movie = [&](DisplayContext& c, DisplayObject clip, const std::shared_ptr<const SwfMovie>&) {
      clip.write(c.mc).has_avm1_object = true;
    };
    // A counter other than zero shows that the reset happens: without it the root clip's default
    // name would leave 6 here and not 1.
    ctx.instance_counter = 5;
    double frame_rate = 12.0;
    std::shared_ptr<const SwfMovie> root_movie;
    Library library;
    // The options carry pointers to the locals above, through which the call hands back the frame
    // rate and the root movie and fills the library. The locals must outlive the call.
    stage::RootMovieOptions options{.os_code = os_code(Manufacturer::Linux),
                                    .player_version = 32,
                                    .frame_rate = &frame_rate,
                                    .root_movie = &root_movie,
                                    .library = &library};
    const auto root = stage::set_root_movie(ctx, settings, movie, window, options);
    EXPECT_EQ(frame_rate, 24.0);
    EXPECT_EQ(root_movie, movie);
    EXPECT_NE(library.library_for_movie(movie), nullptr) << "the movie's library exists from now on";
    EXPECT_TRUE(ctx.stage.get().children->is_avm2 == false);
    EXPECT_EQ(ctx.stage.get().children->child_at_depth(0), root);
    EXPECT_TRUE(root.get().base.has(display_flags::movie_root));
    EXPECT_EQ(*root.get().base.name, wstr::WStr::from_latin1(""));
    // The projection centre is the middle of the movie, 550 / 2 = 275 and 400 / 2 = 200.
    EXPECT_EQ(*root.get().base.perspective_projection, (PerspectiveProjection{55.0, 275.0, 200.0}));
    const auto& record = *ctx.stage.get().stage;
    EXPECT_EQ(record.movie_width, 550u);
    EXPECT_EQ(record.stage_matrix.tx.value, 2750);
    EXPECT_EQ(ctx.instance_counter, 1) << "reset, then one default name for the root clip";
  });
  EXPECT_EQ(defined, (std::vector<std::pair<std::string, std::string>>{
                         {"a", "1"}, {"$version", "x"}, {"$version", "LNX 32,0,0,0"}}));
  bool logged = false;
  for (const auto& record : capture.records())
    logged = logged || record.message == "Loaded SWF version 8, resolution 550x400 @ 24 FPS";
  EXPECT_TRUE(logged);
}

TEST_F(StageTest, TheFrameRateIsSigned8Dot8AndAForcedRateStays) {
  auto movie = std::make_shared<SwfMovie>(*test::header_movie(8, false));
  // The highest bit is the sign, so raw 0x8000 is -32768, and divided by 256 that gives -128. Read
  // as unsigned it would be 128.
  movie->header.header.frame_rate = swf::Fixed8::from_raw(static_cast<std::int16_t>(0x8000));
  std::vector<std::string> defined;
  fx.run([&](DisplayContext& ctx) {
    ctx.own_hooks().define_root_value = [&](DisplayContext&, DisplayObject, std::string_view name, std::string_view) {
      defined.emplace_back(name);
    };
    double rate = 30.0;
    stage::set_root_movie(ctx, settings, movie, window, {.frame_rate = &rate});
    EXPECT_EQ(rate, -128.0);
    double forced = 30.0;
    stage::set_root_movie(ctx, settings, movie, window, {.frame_rate = &forced, .frame_rate_forced = true});
    EXPECT_EQ(forced, 30.0);
  });
  // No hook here gives the root an AVM1 object, so even the version is left undefined.
  EXPECT_TRUE(defined.empty()) << "a root without an AVM1 object gets no parameters";
}

TEST_F(StageTest, OperatingSystemCodes) {
  EXPECT_EQ(os_code(Manufacturer::Windows), "WIN");
  EXPECT_EQ(os_code(Manufacturer::Macintosh), "MAC");
  EXPECT_EQ(os_code(Manufacturer::Other), "");
  // The space after the code is kept even when the code is empty.
  EXPECT_EQ(version_string("", 11), " 11,0,0,0");
}

TEST_F(StageTest, NoScaleResizeReachesTheRightMachine) {
  settings.scale_mode = ScaleMode::NoScale;
  std::vector<std::string> broadcasts;
  fx.run([&](DisplayContext& ctx) {
    ctx.own_hooks().broadcast_stage = [&](DisplayContext&, std::string_view method, DisplayObject, std::optional<bool>) {
      broadcasts.emplace_back(method);
    };
    // Without scaling the stage takes the window's size, 1100 by 600 in place of 550 by 400, so
    // this call sends the one notice.
    stage::set_root_movie(ctx, settings, fx.avm1_movie, window, {"LNX", 32});
    stage::update_viewport_matrices(ctx, settings, window);
    EXPECT_EQ(ctx.stage.get().stage->stage_width, 1100u);
  });
  EXPECT_EQ(broadcasts, std::vector<std::string>{"onResize"}) << "once: the second call has the same size";

  fx.events.clear();
  fx.run([&](DisplayContext& ctx) {
    // The stage now has an AS3 object, so the resize arrives as an event in the fixture's list and
    // not through the broadcast hook. The new size is 1000 / 2 = 500 by 800 / 2 = 400.
    ctx.stage.write(ctx.mc).has_avm2_object = true;
    stage::set_root_movie(ctx, settings, fx.avm2_movie, {1000, 800, 2.0}, {"LNX", 32});
  });
  EXPECT_EQ(fx.events, (std::vector<std::string>{"resize:?"}));
}

TEST_F(StageTest, LetterboxBarsOnlyWhenTheLetterboxApplies) {
  fx.run([&](DisplayContext& ctx) {
    stage::set_root_movie(ctx, settings, fx.avm1_movie, window, {"LNX", 32});
    EXPECT_TRUE(letterbox_bars(*ctx.stage.get().stage, window).empty());
    settings.letterbox = LetterboxMode::FullScreenOnly;
    // This letterbox mode needs the full screen flag as well. The layout must be run again after a
    // settings change, because the bars are worked out from the stored record.
    settings.fullscreen = true;
    stage::update_viewport_matrices(ctx, settings, window);
    const auto bars = letterbox_bars(*ctx.stage.get().stage, window);
    ASSERT_EQ(bars.size(), 2u);
    // The bars are rectangles scaled by a and d: 137.5 pixels wide and as high as the window. The
    // second one starts at 1100 - 137.5 = 962.5.
    EXPECT_FLOAT_EQ(bars[0].a, 137.5f);
    EXPECT_FLOAT_EQ(bars[0].d, 600.0f);
    EXPECT_EQ(bars[1].tx.value, 19250);  // 962.5 px
    // A transparent window gets no bars, even though the letterbox mode and full screen still ask
    // for them.
    settings.window_mode = WindowMode::Transparent;
    stage::update_viewport_matrices(ctx, settings, window);
    EXPECT_TRUE(letterbox_bars(*ctx.stage.get().stage, window).empty());
  });
}

// Stands in for a platform that turns down the request, so the test can tell a refused change from
// one that was never asked for.
class RefusingUi final : public NullUiBackend {
public:
  base::Result<void, FullscreenError> set_fullscreen(bool) override {
    return std::unexpected(FullscreenError(FullscreenRefusal::NotAllowed));
  }
};

TEST_F(StageTest, ForcedSettingsStayAndOthersLayTheStageOutAgain) {
  fx.run([&](DisplayContext& ctx) {
    stage::set_root_movie(ctx, settings, fx.avm1_movie, window, {});
    settings.forced_scale_mode = true;
    stage::set_scale_mode(ctx, settings, ScaleMode::ExactFit, window);
    EXPECT_EQ(settings.scale_mode, ScaleMode::ShowAll);
    // ExactFit would have left no margin and an offset of 0, so 2750 shows that the forced mode
    // also kept the old layout.
    EXPECT_EQ(ctx.stage.get().stage->stage_matrix.tx.value, 2750);
    stage::set_align(ctx, settings, wstr::WStr::from_latin1("lb"), window);
    EXPECT_EQ(settings.align, kAlignLeft | kAlignBottom);
    // Left alignment moves the whole margin to the right side, which takes the offset from 2750 to
    // 0.
    EXPECT_EQ(ctx.stage.get().stage->stage_matrix.tx.value, 0);
    settings.forced_align = true;
    stage::set_align(ctx, settings, wstr::WStr::from_latin1("TR"), window);
    EXPECT_EQ(settings.align, kAlignLeft | kAlignBottom);
    stage::set_background_color(settings, swf::Color{255, 0, 0, 10});
    // The alpha of 10 is replaced by 255: the stage background is stored opaque whatever the
    // caller passes.
    EXPECT_EQ(settings.background_color, (swf::Color{255, 0, 0, 255}));
  });
}

TEST_F(StageTest, DisplayStateChangesOnlyWhenAllowedNewAndAccepted) {
  std::vector<std::optional<bool>> notices;
  NullUiBackend ui;
  RefusingUi refusing;
  fx.run([&](DisplayContext& ctx) {
    stage::set_root_movie(ctx, settings, fx.avm1_movie, window, {});
    ctx.own_hooks().broadcast_stage = [&](DisplayContext&, std::string_view method, DisplayObject, std::optional<bool> on) {
      if (method == "onFullScreen") notices.push_back(on);
    };
    const auto name = [](const char* text) { return wstr::WStr::from_latin1(text); };
    EXPECT_FALSE(stage::set_display_state(ctx, settings, name("fullScreenInteractive"), false, ui))
        << "AVM1 does not know the interactive state";
    // The result says whether the name was recognised, not whether the state changed. It is true
    // here although the backend refuses, so callers must look at the setting itself.
    EXPECT_TRUE(stage::set_display_state(ctx, settings, name("FULLSCREEN"), false, refusing));
    EXPECT_FALSE(settings.fullscreen) << "the backend refused";
    EXPECT_TRUE(stage::set_display_state(ctx, settings, name("fullscreen"), false, ui));
    EXPECT_TRUE(settings.fullscreen);
    stage::set_display_state(ctx, settings, name("fullScreen"), false, ui);  // already full screen
    // The permission covers both directions: once it is withdrawn, a request for the normal state
    // is ignored too and the stage stays in full screen.
    settings.allow_fullscreen = false;
    stage::set_display_state(ctx, settings, name("normal"), false, ui);
    EXPECT_TRUE(settings.fullscreen);
  });
  // Out of all the calls one changed the state, so there is one notice. Refused, repeated and
  // forbidden requests send none.
  EXPECT_EQ(notices, (std::vector<std::optional<bool>>{true}));
}

}  // namespace
}  // namespace kestrune
