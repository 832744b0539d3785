// A text field's drawing, recorded command by command: what a device field
// under rotation leaves out, the background and border forms, the order of a
// focused field's commands, the selection highlight, the caret's blink and
// place, scrolling, and the snapping of lines to pixels.
#include <gtest/gtest.h>

#include <sstream>

#include "base/clock.hpp"
#include "core/display_object/edit_text_render.hpp"
#include "core/display_object/render_context.hpp"
#include "field_fixture.hpp"
#include "render/recording_backend.hpp"

namespace kestrune {
namespace render_test {

using namespace std::chrono_literals;
using swf::EditTextFlag;
namespace er = edit_text_render;

// Both the render clock and the selections built here start from this instant, so a caret has been
// shown for zero milliseconds unless a test advances the clock.
const std::chrono::system_clock::time_point EPOCH{std::chrono::seconds(1'700'000'000)};

// Renders fields with a recording backend at a fixed clock.
struct RenderedField {
  test::FieldArena arena;
  render::testing::RecordingRenderBackend backend;
  // Everything in this list ends up in the answer of `draw`, including what a test pushed before
  // drawing and what an earlier `draw` on the same object left behind.
  render::CommandList commands;
  render::TransformStack transforms;
  base::ManualClock clock{EPOCH};
  render::StageQuality quality = render::StageQuality::High;

  // Builds the field from the tag, lets `prepare` change it, draws it under
  // `top` and answers the commands, one line each.
  template <class Prepare>
  std::vector<std::string> draw(const swf::DefineEditText& tag, const render::Matrix& top, Prepare&& prepare) {
    std::vector<std::string> lines;
    arena.with_field(tag, [&](html::LayoutContext& ctx, EditText field) {
      prepare(ctx, field);
      RenderContext context{.commands = commands, .backend = backend, .transforms = transforms};
      context.view_bounds = test_view();
      // The mutation context belongs to the arena callback, so the render context that points to
      // it must not outlive this lambda.
      context.mutation = &ctx.mc;
      context.quality = quality;
      context.clock = &clock;
      // The push and the pop must stay paired, or a second `draw` on this object would start under
      // the transform of the first.
      transforms.push(render::Transform{top, {}, std::nullopt});
      field.render_self(context);
      transforms.pop();
      std::istringstream dump(render::testing::dump_command_list(commands));
      for (std::string line; std::getline(dump, line);) lines.push_back(line);
    });
    return lines;
  }
  std::vector<std::string> draw(const swf::DefineEditText& tag, const render::Matrix& top = {}) {
    return draw(tag, top, [](html::LayoutContext&, EditText) {});
  }
  // At 20 twips to the pixel this is a view of 550 by 400 pixels. The culling test counts on the
  // right edge at 11000.
  static swf::Rectangle test_view() { return {swf::Twips(0), swf::Twips(11000), swf::Twips(0), swf::Twips(8000)}; }
};

// The command's name: the dump's first word.
std::vector<std::string> kinds(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  // A command without arguments has no space in its line. `find` then answers npos and `substr`
  // keeps the whole line, so "PushMask" survives as it is.
  for (const auto& line : lines) out.push_back(line.substr(0, line.find(' ')));
  return out;
}

// Callers end the prefix with a space where one command name begins another: "DrawLine " leaves
// out "DrawLineRect", which a bare "DrawLine" would also match.
std::vector<std::string> matching(const std::vector<std::string>& lines, std::string_view prefix) {
  std::vector<std::string> out;
  for (const auto& line : lines)
    if (line.starts_with(prefix)) out.push_back(line);
  return out;
}

// Equal ends make the selection a caret rather than a highlight, and `epoch` is the moment its
// blinking is counted from. The focus flag is written straight into the object, so the field must
// already be built.
void focus_with_caret(gc::Mutation& mc, EditText field, std::uint32_t at, std::chrono::system_clock::time_point epoch) {
  field.as_display_object().write(mc).interactive.set(InteractiveData::has_focus, true);
  field.set_selection(mc, TextSelection{at, at, epoch});
}

// A quarter turn sends (x, y) to (2000 - y, x). The 400 twips of height of the default field land
// on x 1600 to 2000, so the shift keeps the turned field inside the view and culling cannot
// explain an empty result.
const render::Matrix ROTATED{0.0f, 1.0f, -1.0f, 0.0f, swf::Twips(2000), swf::Twips(0)};

TEST(EditTextRenderTest, ADeviceFieldUnderARotationDrawsNothingAnEmbeddedOneDraws) {
  RenderedField device;
  swf::DefineEditText tag = test::field_tag(EditTextFlag::BORDER, "hello");
  // Clearing USE_OUTLINES is what makes a device field of the tag. Under the rotation even its
  // border is left out, not just its glyphs.
  tag.flags &= ~EditTextFlag::USE_OUTLINES;
  EXPECT_TRUE(device.draw(tag, ROTATED).empty());
  EXPECT_FALSE(device.draw(tag).empty()) << "upright, the same field draws";

  RenderedField embedded;
  const auto drawn = embedded.draw(test::field_tag(EditTextFlag::BORDER, "hello"), ROTATED);
  // `front` on an empty vector is undefined behaviour, so the test has to stop here if nothing was
  // drawn.
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(kinds(drawn).front(), "DrawRect");
}

TEST(EditTextRenderTest, BackgroundAndBorderForms) {
  struct Case {
    std::uint16_t flags;
    bool device;
    std::vector<std::string> before_mask;
  };
  // The tag's BORDER flag brings a filled rectangle as well as the outline. An embedded field
  // outlines itself with one DrawLineRect, a device field with four separate lines.
  const Case cases[] = {
      {0, false, {}},
      {EditTextFlag::BORDER, false, {"DrawRect", "DrawLineRect"}},
      {EditTextFlag::BORDER, true, {"DrawRect", "DrawLine", "DrawLine", "DrawLine", "DrawLine"}},
  };
  for (const Case& c : cases) {
    RenderedField r;
    swf::DefineEditText tag = test::field_tag(c.flags, "hi");
    if (c.device) tag.flags &= ~EditTextFlag::USE_OUTLINES;
    const auto all = kinds(r.draw(tag));
    const auto mask = std::find(all.begin(), all.end(), "PushMask");
    // Only the commands ahead of the mask are compared, since glyphs and the mask's own rectangle
    // follow it. Without a PushMask the range would run to the end of the list.
    EXPECT_EQ(std::vector<std::string>(all.begin(), mask), c.before_mask) << c.flags << (c.device ? " device" : "");
  }
  // Background alone: one rectangle in the background colour.
  RenderedField r;
  const auto lines = r.draw(test::field_tag(0, "hi"), {}, [](html::LayoutContext& ctx, EditText field) {
    auto& record = field.data_mut(ctx.mc);
    // The name is qualified because the using declaration above makes a plain `EditTextFlag` mean
    // the tag's flags, while this record holds the player's own set. Setting the flag here gives a
    // background without the border that the tag's BORDER flag would add.
    record.flags |= kestrune::EditTextFlag::HAS_BACKGROUND;
    record.background_color = swf::Color{10, 20, 30, 255};
  });
  ASSERT_GE(lines.size(), 2u);
  // The scale terms are in pixels and the last two in twips, so 2000 by 400 twips reads as 100 by
  // 20.
  EXPECT_EQ(lines[0], "DrawRect rgba(10 20 30 255) matrix(100 -0 -0 20 0 0)");
  EXPECT_EQ(kinds(lines)[1], "PushMask");
}

TEST(EditTextRenderTest, DeviceBorderLinesAreRoundedAndOffsetByHalfAPixel) {
  RenderedField r;
  swf::DefineEditText tag = test::field_tag(EditTextFlag::BORDER, "", 2010, 400);
  tag.flags &= ~EditTextFlag::USE_OUTLINES;
  const auto lines = r.draw(tag, render::Matrix::translate(swf::Twips(105), swf::Twips(0)));
  ASSERT_GE(lines.size(), 5u);
  // x 105 twips is 5.25 px: 5 px; the width 100.5 px rounds to 100.
  EXPECT_EQ(lines[0], "DrawRect rgba(255 255 255 255) matrix(100 0 0 20 100 0)");
  // Horizontal lines start half a pixel to the left of the rounded corner: 100 - 10 = 90 twips.
  // The top one lies at y 0 and the bottom one at 400.
  EXPECT_EQ(lines[1], "DrawLine rgba(0 0 0 255) matrix(100 0 0 1 90 0)");
  EXPECT_EQ(lines[2], "DrawLine rgba(0 0 0 255) matrix(100 0 0 1 90 400)");
  // Vertical lines take the half pixel off y instead, and stand at x 100 and 100 + 2000. The tiny
  // terms are the float cosine of a quarter turn, one of them multiplied by the length 20, so
  // these exact texts depend on the order of the multiplications.
  EXPECT_EQ(lines[3], "DrawLine rgba(0 0 0 255) matrix(-4.371139e-08 20 -1 -8.742278e-07 100 -10)");
  EXPECT_EQ(lines[4], "DrawLine rgba(0 0 0 255) matrix(-4.371139e-08 20 -1 -8.742278e-07 2100 -10)");
}

TEST(EditTextRenderTest, AFocusedEditableFieldDrawsInItsOrder) {
  RenderedField r;
  const auto lines = r.draw(test::field_tag(EditTextFlag::BORDER, "ab"), {},
                            [&](html::LayoutContext& ctx, EditText field) {
                              html::TextFormat underline;
                              underline.underline = true;
                              field.set_text_format(ctx, 0, 2, underline);
                              focus_with_caret(ctx.mc, field, 1, EPOCH);
                            });
  // The mask's rectangle is drawn twice, once after PushMask to define the mask and once between
  // DeactivateMask and PopMask to take it away. The caret follows PopMask, so the mask does not
  // clip it.
  const std::vector<std::string> expected{"DrawRect",    "DrawLineRect", "PushMask", "DrawRect",
                                          "RenderShape", "RenderShape",  "DrawLine", "DeactivateMask",
                                          "DrawRect",    "PopMask",      "DrawLine"};
  // The mask opens after the border; the glyphs and underline sit inside it.
  auto got = kinds(lines);
  // ActivateMask is taken out before the comparison and counted separately below on a fresh list,
  // because `got` no longer holds it.
  got.erase(std::remove(got.begin(), got.end(), "ActivateMask"), got.end());
  EXPECT_EQ(got, expected) << ::testing::PrintToString(lines);
  const auto all = kinds(lines);
  ASSERT_EQ(std::count(all.begin(), all.end(), "ActivateMask"), 1);
  // The underline: 12 px (12 less 0.35, rounded) at the ascent plus half the
  // descent (40 + 180 + 30 twips), snapped to whole pixels.
  EXPECT_EQ(matching(lines, "DrawLine ").front(), "DrawLine rgba(0 0 0 255) matrix(12 -0 -0 1 40 240)");
  // The caret: after the first character (x 120), 12 pixels high, last;
  // snapping turns the near-zero terms of its vertical matrix into zeros.
  EXPECT_EQ(lines.back(), "DrawLine rgba(0 0 0 255) matrix(-0 12 -1 -0 160 40)");
}

TEST(EditTextRenderTest, ASelectionShowsWithFocusOrWhenAlwaysShown) {
  // Draws two lines with units 1 to 6 selected and answers only the highlight rectangles. In
  // "abc\rdef" the break is unit 3, so the selection covers "bc", the break and "de", which gives
  // one rectangle for each line.
  const auto highlights = [](bool focus, bool always) {
    RenderedField r;
    swf::DefineEditText tag = test::field_tag(EditTextFlag::MULTILINE, "abc\rdef");
    tag.flags |= swf::EditTextFlag::HAS_LAYOUT;
    tag.layout.leading = swf::Twips(40);
    const auto lines = r.draw(tag, {}, [&](html::LayoutContext& ctx, EditText field) {
      if (always) field.data_mut(ctx.mc).flags |= kestrune::EditTextFlag::ALWAYS_SHOW_SELECTION;
      field.as_display_object().write(ctx.mc).interactive.set(InteractiveData::has_focus, focus);
      field.set_selection(ctx.mc, TextSelection{1, 6, EPOCH});
    });
    // Between the mask's activation and the first glyph.
    const auto all = kinds(lines);
    // If no ActivateMask were found, the index would be one past the size. The loop then stops at
    // once instead of reading outside the list.
    std::size_t i = std::find(all.begin(), all.end(), "ActivateMask") - all.begin() + 1;
    std::vector<std::string> out;
    // The mask is already active here and glyphs are RenderShape commands, so the run of DrawRect
    // ends where the text begins.
    for (; i < lines.size() && lines[i].starts_with("DrawRect"); ++i) out.push_back(lines[i]);
    return out;
  };
  EXPECT_TRUE(highlights(false, false).empty());
  // Grey without focus: line 0 from character 1 to its end with the leading
  // (240 + 40 twips), line 1 up to character 5 without it.
  EXPECT_EQ(highlights(false, true),
            (std::vector<std::string>{"DrawRect rgba(85 85 85 255) matrix(12 0 0 14 160 40)",
                                      "DrawRect rgba(85 85 85 255) matrix(12 0 0 12 40 320)"}));
  // Focus alone is enough to show the selection, and it turns the highlight from grey to black.
  const auto focused = highlights(true, false);
  ASSERT_EQ(focused.size(), 2u);
  EXPECT_TRUE(focused[0].starts_with("DrawRect rgba(0 0 0 255)"));
}

TEST(EditTextRenderTest, NoCaretInAReadOnlyField) {
  RenderedField r;
  const auto lines = r.draw(
      test::field_tag(EditTextFlag::READ_ONLY, "ab"), {},
      [&](html::LayoutContext& ctx, EditText field) { focus_with_caret(ctx.mc, field, 1, EPOCH); });
  // The field has neither border nor underline, so a DrawLine could only be the caret, and the
  // list has to end with the closing of the mask.
  EXPECT_EQ(kinds(lines).back(), "PopMask");
  EXPECT_TRUE(matching(lines, "DrawLine ").empty());
}

TEST(EditTextRenderTest, TheCaretBlinksByTheClock) {
  struct Case {
    std::chrono::milliseconds elapsed;
    bool visible;
  };
  // The caret shows for the first 500 ms of each second: 499 is on, 500 and 999 are off, 1000 is
  // on again. An epoch that lies ahead of the clock, as with -5, counts as visible.
  const Case cases[] = {{0ms, true}, {499ms, true}, {500ms, false}, {999ms, false}, {1000ms, true}, {-5ms, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(er::caret_visible(EPOCH, EPOCH + c.elapsed), c.visible) << c.elapsed.count();
    RenderedField r;
    // The negative case draws at zero elapsed time, so only the direct call to `caret_visible`
    // covers a clock behind the epoch. A new `RenderedField` for each case keeps the advances from
    // adding up.
    r.clock.advance(std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(c.elapsed, 0ms)));
    const auto lines = r.draw(test::field_tag(0, "ab"), {}, [&](html::LayoutContext& ctx, EditText field) {
      focus_with_caret(ctx.mc, field, 0, EPOCH);
    });
    EXPECT_EQ(kinds(lines).back() == "DrawLine", c.visible) << c.elapsed.count();
  }
}

TEST(EditTextRenderTest, ACaretAtTheEndOfTheTextStandsAfterTheLastCharacter) {
  RenderedField r;
  const auto lines = r.draw(test::field_tag(0, "ab"), {}, [&](html::LayoutContext& ctx, EditText field) {
    // Index 2 is the length of "ab", one past its last character, so the caret cannot take its
    // place from a glyph at that index.
    focus_with_caret(ctx.mc, field, 2, EPOCH);
  });
  // 40 gutter + 2 characters of 120.
  EXPECT_EQ(lines.back(), "DrawLine rgba(0 0 0 255) matrix(-0 12 -1 -0 280 40)");
}

TEST(EditTextRenderTest, ScrolledToLineThreeTheFirstTwoLinesDrawNothing) {
  RenderedField r;
  swf::DefineEditText tag = test::field_tag(EditTextFlag::MULTILINE, "a\rb\rc\rd\re", 2000, 400);
  const auto lines = r.draw(tag, {}, [&](html::LayoutContext& ctx, EditText field) {
    // Scroll positions count from 1. Position 3 moves the text up by two lines of 240 twips.
    field.set_scroll(ctx.mc, 3.0);
    ASSERT_EQ(field.data().scroll, 3u);
  });
  const auto shapes = matching(lines, "RenderShape");
  // Line 2 ("c") moves to the top of the text area; only what starts inside
  // the 400-twip field is walked (lines 2 and 3).
  ASSERT_EQ(shapes.size(), 2u) << ::testing::PrintToString(lines);
  // The glyph's y is 40 of gutter plus 180 of ascent, and the next line adds 240 to reach 460. A
  // further line would start at 40 + 480 = 520, below the field's 400.
  EXPECT_NE(shapes[0].find(" 40 220)"), std::string::npos) << shapes[0];
  EXPECT_NE(shapes[1].find(" 40 460)"), std::string::npos) << shapes[1];
}

TEST(EditTextRenderTest, SelectedGlyphsAreWhite) {
  RenderedField r;
  const auto lines = r.draw(test::field_tag(0, "ab"), {}, [&](html::LayoutContext& ctx, EditText field) {
    // The field has no focus here, so without this flag the selection would not show and both
    // glyphs would take the text colour.
    field.data_mut(ctx.mc).flags |= kestrune::EditTextFlag::ALWAYS_SHOW_SELECTION;
    field.set_selection(ctx.mc, TextSelection{0, 1, EPOCH});
  });
  const auto shapes = matching(lines, "RenderShape");
  ASSERT_EQ(shapes.size(), 2u);
  // A multiplier of 256 stands for one, which leaves the selected glyph white. The unselected one
  // has its colours multiplied by zero and keeps its alpha, so it comes out black.
  EXPECT_NE(shapes[0].find("cxform(256 256 256 256 0 0 0 0)"), std::string::npos) << shapes[0];
  EXPECT_NE(shapes[1].find("cxform(0 0 0 256 0 0 0 0)"), std::string::npos) << shapes[1];
}

TEST(EditTextRenderTest, InsideNestedMaskDefinitionsNothingIsAddedNotEvenTheCaret) {
  RenderedField r;
  r.commands.push_mask();
  r.commands.push_mask();
  const auto lines = r.draw(
      test::field_tag(EditTextFlag::BORDER, "ab"), {},
      [&](html::LayoutContext& ctx, EditText field) { focus_with_caret(ctx.mc, field, 1, EPOCH); });
  // Two pushes leave a single PushMask in the list, as the nested one is not recorded. The field's
  // own mask goes deeper still, and its border, glyphs and caret add nothing.
  EXPECT_EQ(lines, std::vector<std::string>{"PushMask"});
}

TEST(EditTextRenderTest, AFieldOutsideTheViewIsCulledTouchingEdgesDraw) {
  const auto drawn_at = [](std::int32_t x) {
    RenderedField r;
    const render::Matrix placed = render::Matrix::translate(swf::Twips(x), swf::Twips(0));
    return !r.draw(test::field_tag(EditTextFlag::BORDER, "a"), placed, [&](html::LayoutContext& ctx, EditText field) {
               // The object's own matrix has to agree with the transform it is drawn under, so
               // that its bounds and its drawing describe the same place.
               field.as_display_object().write(ctx.mc).base.matrix = placed;
             }).empty();
  };
  EXPECT_FALSE(drawn_at(11001));
  EXPECT_TRUE(drawn_at(11000)) << "touching the view's edge";
  // The field is 2000 twips wide, so at -2001 its right edge lies at -1, just outside the view's
  // left edge at 0.
  EXPECT_FALSE(drawn_at(-2001));
}

TEST(EditTextRenderTest, PixelSnapping) {
  struct Case {
    render::StageQuality quality;
    float length;
    std::int32_t tx;
    float snapped_length;
    std::int32_t snapped_tx;
  };
  // Low quality keeps the length and rounds the position to the nearest pixel: 31 twips is 1.55 px
  // and becomes 40, 29 is 1.45 px and becomes 20. High quality rounds the length too, 10.5 to 10
  // and 10.9 to 11, and the position can then differ: the same 31 becomes 20.
  const Case cases[] = {
      {render::StageQuality::Low, 10.5f, 31, 10.5f, 40},    {render::StageQuality::Low, 10.5f, 29, 10.5f, 20},
      {render::StageQuality::High, 10.5f, 31, 10.0f, 20},   {render::StageQuality::High, 10.9f, 38, 11.0f, 40},
      {render::StageQuality::High, 10.9f, -25, 11.0f, -20},
  };
  for (const Case& c : cases) {
    const render::Matrix snapped = er::snap_to_pixels(
        er::command_matrix({}, er::horizontal_line(c.length, {swf::Twips(c.tx), swf::Twips(0)})), c.quality);
    // Exact comparison of floats works because the expected lengths, 10.5, 10 and 11, have exact
    // binary forms.
    EXPECT_EQ(snapped.a, c.snapped_length) << c.length << " " << c.tx;
    EXPECT_EQ(snapped.tx.value, c.snapped_tx) << c.length << " " << c.tx;
    // The line's thickness must stay one pixel whatever happens to its length.
    EXPECT_EQ(snapped.d, 1.0f);
  }
}

TEST(EditTextRenderTest, HostileMatricesSaturate) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const render::Matrix top{nan, 0.0f, 0.0f, 3e38f, swf::Twips(0), swf::Twips(0)};
  // The rectangle is 4,000,000,000 twips wide, more than a 32-bit signed integer holds, so its
  // width must not be computed in one. The height of 100,000,000 px times 3e38 overflows a float
  // and has to stop at the largest finite value.
  const render::Matrix m = er::rectangle_matrix(
      top,
      swf::Rectangle{swf::Twips(-2'000'000'000), swf::Twips(2'000'000'000), swf::Twips(0), swf::Twips(2'000'000'000)});
  EXPECT_EQ(m.a, 0.0f);
  EXPECT_EQ(m.d, std::numeric_limits<float>::max());
  EXPECT_EQ(m.ty.value, 0) << "a NaN product rounds to no translation";
  // Full intensity must become 256, which is exactly one in a colour transform, or white would
  // come out slightly dimmed. The middle value 128 is left as it is.
  EXPECT_EQ(er::tint_multiplier(255), 256);
  EXPECT_EQ(er::tint_multiplier(128), 128);
}

}  // namespace
}  // namespace kestrune
