// A text field under the mouse: the character at a point, click ranges and
// the selections of presses and drags.
#include <gtest/gtest.h>

#include "core/display_object/edit_text_mouse.hpp"
#include "field_fixture.hpp"

namespace kestrune {
namespace mouse_test {

namespace em = edit_text_mouse;
using swf::EditTextFlag;

// A fixed moment passed to presses and drags, so that results do not depend on the clock.
const std::chrono::system_clock::time_point EPOCH{std::chrono::seconds(1'700'000'000)};

swf::Point stage(std::int32_t x, std::int32_t y) { return {swf::Twips(x), swf::Twips(y)}; }

// Keeps the order of the two ends, so a backward selection shows as from greater than to. The
// field must have a selection.
std::pair<std::uint32_t, std::uint32_t> selected(EditText field) {
  return {field.data().selection->from, field.data().selection->to};
}

TEST(EditTextMouseTest, ThePointFindsTheCharacterInItsLine) {
  test::FieldArena arena;
  arena.with_field(test::field_tag(EditTextFlag::MULTILINE, "hello\rworld"), [](html::LayoutContext&, EditText f) {
    // 40 gutter, 120 twips per character, 240 per line.
    EXPECT_EQ(f.screen_position_to_index(stage(40 + 120 * 2 + 10, 100)), 2u);
    // The third character starts at 280 and is 120 wide. An offset of 10 gives the position before
    // it, 2; an offset of 100 is beyond its middle and gives the position after it, 3.
    EXPECT_EQ(f.screen_position_to_index(stage(40 + 120 * 2 + 100, 100)), 3u) << "past the middle";
    // The second line begins at 40 + 240 = 280, and its first character has index 6, since the
    // line break takes index 5. One character further is 7.
    EXPECT_EQ(f.screen_position_to_index(stage(40 + 120 * 1 + 10, 300)), 7u);
    EXPECT_EQ(f.screen_position_to_index(stage(40 + 10, 5000)), 6u) << "below the last line";
    EXPECT_EQ(f.screen_position_to_index(stage(-500, -500)), 0u) << "above and left of everything";
  });
}

TEST(EditTextMouseTest, ClickRanges) {
  test::FieldArena arena;
  arena.with_field(test::field_tag(EditTextFlag::MULTILINE, "hello world"), [](html::LayoutContext& ctx, EditText f) {
    using R = std::pair<std::uint32_t, std::uint32_t>;
    // The last argument counts from 0: a caret, then the word, then the line.
    EXPECT_EQ(em::click_range(f, 8, 0), (R{8, 8}));
    EXPECT_EQ(em::click_range(f, 8, 1), (R{6, 11}));
    EXPECT_EQ(em::click_range(f, 500, 1), (R{6, 11})) << "a click that outlived a longer text: the last word";
    f.set_text(ctx, test::wtext("ab\ncd\nef").as_wstr());
    // The text is "ab" at 0, "cd" at 3 and "ef" at 6; index 4 lies in the middle line, whose break
    // at 5 is left out.
    EXPECT_EQ(em::click_range(f, 4, 2), (R{3, 5})) << "the line without its LF";
    // Counts above 2 go on selecting the line.
    EXPECT_EQ(em::click_range(f, 4, 7), (R{3, 5}));
  });
}

TEST(EditTextMouseTest, PressesAndDrags) {
  test::FieldArena arena;
  arena.with_field(test::field_tag(0, "hello world"), [](html::LayoutContext& ctx, EditText f) {
    em::press_select(ctx.mc, f, 8, 1, EPOCH);
    EXPECT_EQ(selected(f), (std::pair<std::uint32_t, std::uint32_t>{6, 11}));
    // The press took the word 6 to 11. Dragging back to 2 extends by whole words to the start of
    // "hello", and the anchor moves to the far end so that the pressed word stays selected: 11 to
    // 0.
    em::drag_select(ctx.mc, f, 2, EPOCH);
    EXPECT_EQ(selected(f), (std::pair<std::uint32_t, std::uint32_t>{11, 0})) << "backward";
    em::press_select(ctx.mc, f, 1, 0, EPOCH);
    // After a single press the drag goes by characters, so it ends at 4 and not at a word's edge.
    em::drag_select(ctx.mc, f, 4, EPOCH);
    EXPECT_EQ(selected(f), (std::pair<std::uint32_t, std::uint32_t>{1, 4})) << "forward";
    em::press_select(ctx.mc, f, std::nullopt, 0, EPOCH);
    EXPECT_EQ(selected(f), (std::pair<std::uint32_t, std::uint32_t>{11, 11})) << "no character: a caret at the end";
  });
  arena.with_field(test::field_tag(EditTextFlag::NO_SELECT, "abc"), [](html::LayoutContext& ctx, EditText f) {
    em::press_select(ctx.mc, f, 1, 1, EPOCH);
    // A press on a character of a field that cannot be selected is not even recorded as a click.
    EXPECT_FALSE(f.data().last_click);
    em::press_select(ctx.mc, f, std::nullopt, 0, EPOCH);
    EXPECT_EQ(selected(f), (std::pair<std::uint32_t, std::uint32_t>{3, 3})) << "also when not selectable";
  });
}

}  // namespace
}  // namespace kestrune
