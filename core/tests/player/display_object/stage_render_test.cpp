// The stage's drawing: its transform around the display list, the focus
// outline and the letterbox bars, and the frame it submits through a player.
#include <gtest/gtest.h>

#include "core/player/wiring/display_hooks.hpp"
#include "core/display_object/stage.hpp"
#include "display_fixture.hpp"
#include "player_fixture.hpp"
#include "render/null_backend.hpp"
#include "render/recording_backend.hpp"

namespace kestrune {
namespace {

std::vector<render::DrawRect> rects(const render::CommandList& commands) {
  std::vector<render::DrawRect> out;
  for (const auto& command : commands.commands())
    if (const auto* rect = std::get_if<render::DrawRect>(&command)) out.push_back(*rect);
  return out;
}

struct StageRenderTest : ::testing::Test {
  test::DisplayArena fx;
  StageState settings;
  render::ViewportDimensions window{1100, 600, 1.0};
  // The back end is built from the window, so the window has to be declared before it: members are
  // initialised in the order of their declaration.
  render::NullRenderer backend{window};
  Library library;

  // Each rendering passes its own command list, which keeps the results of two calls in one test
  // apart. The transform stack may be reused, provided the earlier call left it balanced.
  RenderContext context_for(DisplayContext& ctx, render::CommandList& commands, render::TransformStack& transforms) {
    return RenderContext{
        .commands = commands, .backend = backend, .transforms = transforms, .library = &library, .stage = ctx.stage};
  }
};

TEST_F(StageRenderTest, TheDisplayListIsDrawnUnderTheStageMatrixAndBarsOnlyWhenLetterboxed) {
  fx.run([&](DisplayContext& ctx) {
    stage::set_root_movie(ctx, settings, fx.avm1_movie, window, {});
    render::CommandList commands;
    render::TransformStack transforms;
    std::vector<render::Matrix> seen;
    RenderContext context = context_for(ctx, commands, transforms);
    // The hook notes the matrix in force when an object is drawn. One entry is expected, for the
    // root, and its offset of 2750 twips shows that the stage matrix was already applied.
    context.render_base = [&](RenderContext& c, DisplayObject) { seen.push_back(c.transforms.transform().matrix); };
    stage::render(context, settings, ctx.state);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].tx.value, 2750);
    EXPECT_TRUE(rects(commands).empty()) << "letterbox off";
    EXPECT_EQ(transforms.depth(), 1u) << "the stage's transform is popped again";

    settings.letterbox = LetterboxMode::On;  // no new layout: the bars follow the setting
    render::CommandList barred;
    RenderContext again = context_for(ctx, barred, transforms);
    stage::render(again, settings, ctx.state);
    const auto bars = rects(barred);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].color, (swf::Color{0, 0, 0, 255}));
    // Rectangles are scaled in pixels and moved in twips. The left bar is 137.5 pixels wide. The
    // right one starts where the picture ends: 2750 plus 825 pixels of 20 twips is 19250.
    EXPECT_FLOAT_EQ(bars[0].matrix.a, 137.5f);
    EXPECT_EQ(bars[1].matrix.tx.value, 19250);
  });
}

TEST_F(StageRenderTest, AShownFocusHighlightIsASixtyTwipYellowOutline) {
  fx.run([&](DisplayContext& ctx) {
    const auto root = stage::set_root_movie(ctx, settings, fx.avm1_movie, window, {});
    const auto clip = test::named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "c");
    clip.write(ctx.mc).own_bounds = {swf::Twips(0), swf::Twips(400), swf::Twips(0), swf::Twips(200)};
    display_object::replace_at_depth(ctx, root, clip, 1);
    // The outline needs both a focused object and a highlight that is shown. The last part of the
    // test hides the highlight while the focus stays, and no rectangle may be left.
    ctx.focus = clip;
    ctx.state.highlight = FocusHighlight::Shown;
    render::CommandList commands;
    render::TransformStack transforms;
    RenderContext context = context_for(ctx, commands, transforms);
    stage::render(context, settings, ctx.state);
    const auto bars = rects(commands);
    ASSERT_EQ(bars.size(), 4u);
    for (const auto& bar : bars) EXPECT_EQ(bar.color, (swf::Color{255, 255, 0, 255}));
    // Under the stage matrix (scale 1.5, 2,750 twips in): 600 x 300 twips.
    EXPECT_FLOAT_EQ(bars[0].matrix.a, 30.0f);
    EXPECT_FLOAT_EQ(bars[0].matrix.d, 3.0f);
    EXPECT_EQ(bars[0].matrix.tx.value, 2750);
    EXPECT_EQ(bars[1].matrix.ty.value, 300 - 60);
    EXPECT_EQ(bars[3].matrix.tx.value, 2750 + 600 - 60);

    ctx.state.highlight = FocusHighlight::Hidden;
    render::CommandList hidden;
    RenderContext again = context_for(ctx, hidden, transforms);
    stage::render(again, settings, ctx.state);
    EXPECT_TRUE(rects(hidden).empty());
  });
}

TEST(StageRenderSeamTest, APlayerFrameIsSubmittedWithItsBackground) {
  // The back end is declared before the player that draws into it, so it is destroyed after it,
  // and its recorded frames can be read here.
  render::testing::RecordingRenderBackend backend({1100, 600, 1.0});
  auto player = testing::make_test_player([&](PlayerBuilder& b) {
    b.with_movie(testing::one_frame_movie(30.0, 8)).with_renderer(display_object::render_seam(backend));
  });
  player.lock()->set_background_color(swf::Color{1, 2, 3, 255});
  player.lock()->render();
  ASSERT_EQ(backend.frames().size(), 1u);
  EXPECT_EQ(backend.frames()[0].clear, (swf::Color{1, 2, 3, 255}));
}

}  // namespace
}  // namespace kestrune
