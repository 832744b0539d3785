// Scrolling a field: the scroll limit, requests clamped or refused, the last
// line in view, horizontal scrolling and the selection setter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "field_fixture.hpp"

namespace kestrune {
namespace scroll_test {

using swf::EditTextFlag;
using test::field_tag;

// Despite its name this also sets READ_ONLY, so the fields built with it cannot be edited.
constexpr std::uint16_t MULTILINE = EditTextFlag::MULTILINE | EditTextFlag::READ_ONLY;

// A 400-twip field shows 320 twips of text once the 40-twip gutters are taken off, which holds one
// whole line of 240. The last line can therefore be scrolled to the top, and the limit is 3. At
// 2000 twips all 720 fit and the limit stays 1.
TEST(EditTextScrollTest, ThreeLinesInFourHundredTwipsScrollToTheThird) {
  test::FieldArena t;
  t.with_field(field_tag(MULTILINE, "a\rb\rc"), [](auto&, EditText f) {
    ASSERT_EQ(f.data().layout.lines.size(), 3u);
    EXPECT_EQ(f.data().layout.text_height, 720);
    EXPECT_EQ(f.max_scroll(), 3u);
  });
  t.with_field(field_tag(MULTILINE, "a\rb\rc", 2000, 2000), [](auto&, EditText f) { EXPECT_EQ(f.max_scroll(), 1u); });
}

TEST(EditTextScrollTest, RequestsBecomeALineNumberWithinTheLimit) {
  test::FieldArena t;
  t.with_field(field_tag(MULTILINE, "a\rb\rc\rd\re", 2000, 400), [](auto& ctx, EditText f) {
    ASSERT_EQ(f.max_scroll(), 5u);
    struct Case {
      double requested;
      std::uint32_t stored;
    };
    const Case cases[] = {
        {2.0, 2},
        {0.5, 1},
        {-3.0, 1},
        {1e300, 1},
        {std::nan(""), 1},
        {4.9, 4},
        {99.0, 5},
        {767100486418432.0, 5},
        {767100486418433.0, 1},
        {std::numeric_limits<double>::infinity(), 1},
    };
    // The cases share one field, so each starts from the line the last one stored. The request
    // just over the edge comes after a stored 5 and still gives 1, which shows a reset and not an
    // ignored call.
    for (const Case& c : cases) {
      f.set_scroll(ctx.mc, c.requested);
      EXPECT_EQ(f.data().scroll, c.stored) << c.requested;
    }
  });
}

TEST(EditTextScrollTest, SetScrollAnswersWhetherItChangedAndInvalidates) {
  test::FieldArena t;
  t.with_field(field_tag(MULTILINE, "a\rb\rc"), [](auto& ctx, EditText f) {
    f.as_display_object().write(ctx.mc).base.set(display_flags::cache_invalidated, false);
    EXPECT_FALSE(f.set_scroll(ctx.mc, 1.0));
    EXPECT_FALSE(f.as_display_object().get().base.has(display_flags::cache_invalidated));
    EXPECT_TRUE(f.set_scroll(ctx.mc, 2.0));
    EXPECT_TRUE(f.as_display_object().get().base.has(display_flags::cache_invalidated));
  });
}

TEST(EditTextScrollTest, BottomScrollIsTheLastLineInView) {
  test::FieldArena t;
  // 320 twips visible: line 1 whole, line 2 cut.
  t.with_field(field_tag(MULTILINE, "a\rb\rc\rd\re"), [](auto& ctx, EditText f) {
    EXPECT_EQ(f.bottom_scroll(), 1u);
    f.set_scroll(ctx.mc, 3.0);
    EXPECT_EQ(f.bottom_scroll(), 3u);
  });
  // Both lines fit in 1920 twips of view, so the last line in view is the last line of the text.
  t.with_field(field_tag(MULTILINE, "a\rb", 2000, 2000), [](auto&, EditText f) { EXPECT_EQ(f.bottom_scroll(), 2u); });
}

TEST(EditTextScrollTest, MaxHscrollGivesEditableFieldsAQuarterViewMore) {
  test::FieldArena t;
  // 4000 twips wide (view 3920), 42 characters of 120 twips: 5040 twips of text.
  const std::string long_text(42, 'x');
  t.with_field(field_tag(0, long_text, 4000), [](auto& ctx, EditText f) {
    ASSERT_EQ(f.data().layout.text_width, 5040);
    // The text is 1120 twips wider than the view, and a quarter of the view adds 980. That makes
    // 2100 twips, or 105 pixels, the unit `hscroll` is stored in. The read-only field below gets
    // just 1120 / 20 = 56.
    EXPECT_EQ(f.max_hscroll(), (5040 - 3920 + 980) / 20);
    f.set_hscroll(ctx.mc, -5);
    EXPECT_EQ(f.data().hscroll, 0.0);
    f.set_hscroll(ctx.mc, 1000);
    EXPECT_EQ(f.data().hscroll, 105.0);
  });
  t.with_field(field_tag(EditTextFlag::READ_ONLY, long_text, 4000),
               [](auto&, EditText f) { EXPECT_EQ(f.max_hscroll(), (5040 - 3920) / 20); });
  // Word wrap leaves no horizontal range even for an editable field with the same long text, so a
  // request for 10 is clamped to 0.
  t.with_field(field_tag(EditTextFlag::WORD_WRAP, long_text, 4000), [](auto& ctx, EditText f) {
    EXPECT_EQ(f.max_hscroll(), 0);
    f.set_hscroll(ctx.mc, 10);
    EXPECT_EQ(f.data().hscroll, 0.0);
  });
}

TEST(EditTextSelectionTest, EndsAreClampedAndABackwardSelectionKept) {
  test::FieldArena t;
  t.with_field(field_tag(0, "0123456789"), [](auto& ctx, EditText f) {
    f.set_selection(ctx.mc, TextSelection{5, 500, {}});
    ASSERT_TRUE(f.data().selection);
    EXPECT_EQ(f.data().selection->from, 5u);
    EXPECT_EQ(f.data().selection->to, 10u);
    // The ends are clamped one by one and never sorted: `to` stays below `from`, so code that
    // needs a range has to order them itself.
    f.set_selection(ctx.mc, TextSelection{8, 2, {}});
    EXPECT_EQ(f.data().selection->from, 8u);
    EXPECT_EQ(f.data().selection->to, 2u);
    f.set_selection(ctx.mc, std::nullopt);
    EXPECT_FALSE(f.data().selection);
  });
}

TEST(EditTextSelectionTest, OnlyAChangedSelectionInvalidates) {
  test::FieldArena t;
  t.with_field(field_tag(0, "0123456789"), [](auto& ctx, EditText f) {
    const auto invalidated = [&] { return f.as_display_object().get().base.has(display_flags::cache_invalidated); };
    // The flag stays set until something clears it, so it is reset before each step whose effect
    // is checked.
    const auto reset = [&] { f.as_display_object().write(ctx.mc).base.set(display_flags::cache_invalidated, false); };
    f.set_selection(ctx.mc, TextSelection{1, 2, {}});
    reset();
    f.set_selection(ctx.mc, TextSelection{1, 2, std::chrono::system_clock::now()});  // a new epoch only
    EXPECT_FALSE(invalidated());
    f.set_selection(ctx.mc, TextSelection{1, 3, {}});
    EXPECT_TRUE(invalidated());
    reset();
    f.set_selection(ctx.mc, std::nullopt);
    EXPECT_TRUE(invalidated());
  });
}

}  // namespace
}  // namespace kestrune
