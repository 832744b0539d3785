// Text geometry of a field: measurement, character rectangles, the line and
// character under a point and line metrics, with and without scrolling.
#include <gtest/gtest.h>

#include "field_fixture.hpp"

namespace kestrune {
namespace {

using swf::EditTextFlag;
using test::field_tag;

constexpr std::uint16_t MULTILINE = EditTextFlag::MULTILINE | EditTextFlag::READ_ONLY;

swf::Point at(std::int32_t x, std::int32_t y) { return swf::Point{swf::Twips(x), swf::Twips(y)}; }

TEST(EditTextGeometryTest, MeasureTextAndExtent) {
  test::FieldArena t;
  t.with_field(field_tag(EditTextFlag::READ_ONLY, "abcd"), [](auto&, EditText f) {
    EXPECT_EQ(f.measure_text(), std::make_pair(480, 240));
    const auto extent = f.measure_text_extent();
    ASSERT_TRUE(extent);
    EXPECT_EQ(*extent, (TextMetrics{test::ASCENT, test::DESCENT, 0, 480, 240 + test::DESCENT, 40}));
  });
}

TEST(EditTextGeometryTest, CharBoundsAreInLocalSpaceAndIgnoreHscroll) {
  test::FieldArena t;
  t.with_field(field_tag(0, std::string(40, 'x'), 2000), [](auto& ctx, EditText f) {
    const auto b = f.char_bounds(1);
    ASSERT_TRUE(b);
    EXPECT_EQ(test::describe(*b), "160..280 x 40..280");
    f.set_hscroll(ctx.mc, 10);
    ASSERT_EQ(f.data().hscroll, 10.0);
    EXPECT_EQ(test::describe(*f.char_bounds(1)), "160..280 x 40..280");
    EXPECT_FALSE(f.char_bounds(40));  // the end of the text lies in no line
  });
}

TEST(EditTextGeometryTest, ACharacterScrolledOutAboveHasNoBounds) {
  test::FieldArena t;
  t.with_field(field_tag(MULTILINE, "a\rb\rc"), [](auto& ctx, EditText f) {
    ASSERT_TRUE(f.set_scroll(ctx.mc, 2.0));
    EXPECT_FALSE(f.char_bounds(0));
    const auto b = f.char_bounds(2);  // "b", now the first visible line
    ASSERT_TRUE(b);
    EXPECT_EQ(test::describe(*b), "40..160 x 40..280");
  });
}

TEST(EditTextGeometryTest, LineAndCharacterUnderAPoint) {
  test::FieldArena t;
  t.with_field(field_tag(MULTILINE, "abc\rdef\rghi", 2000, 2000), [](auto&, EditText f) {
    struct Case {
      std::int32_t x, y;
      std::optional<std::uint32_t> line, index;
    };
    const Case cases[] = {
        {40, 300, 1, 4},                       // x exactly 40: the line's first character
        {41, 300, 1, 4},                       // inside "d"
        {40 + 130, 50, 0, 1},                  // inside "b"
        {40 + 240, 50, 0, 1},                  // the right edge belongs to the character
        {40 + 1500, 50, 0, std::nullopt},      // past the line's text
        {40, 1900, 2, 8},                      // below the last line: the last line
        {39, 50, std::nullopt, std::nullopt},  // in the gutter
        {100, 1961, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(f.line_index_at_point(at(c.x, c.y)), c.line) << c.x << "," << c.y;
      EXPECT_EQ(f.char_index_at_point(at(c.x, c.y)), c.index) << c.x << "," << c.y;
    }
  });
}

TEST(EditTextGeometryTest, LineMetricsAndLineText) {
  test::FieldArena t;
  t.with_field(field_tag(MULTILINE, "abc\rdefg\rh"), [](auto& ctx, EditText f) {
    const auto metrics = f.line_metrics(1);
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->ascent, test::ASCENT);
    EXPECT_EQ(metrics->descent, test::DESCENT);
    EXPECT_EQ(metrics->height, 240);
    EXPECT_EQ(metrics->x, 40);
    EXPECT_FALSE(f.line_metrics(3));
    ASSERT_TRUE(f.line_text(1));
    EXPECT_EQ(f.line_text(1)->as_wstr().display(), "defg\r");
    EXPECT_EQ(f.line_text(2)->as_wstr().display(), "h");
    EXPECT_FALSE(f.line_text(3));
    // Scrolled by a line, line 1 moves to the top of the text area.
    f.set_scroll(ctx.mc, 2.0);
    const swf::Rectangle moved = f.layout_to_local_matrix().transform_rectangle(f.data().layout.lines[1].bounds);
    EXPECT_EQ(moved.y_min.value, 40);
    EXPECT_EQ(moved.y_max.value, 280);
  });
}

TEST(EditTextGeometryTest, LocalToLayoutUndoesTheTranslation) {
  test::FieldArena t;
  t.with_field(field_tag(MULTILINE, "a\rb\rc"), [](auto& ctx, EditText f) {
    EXPECT_EQ(f.local_to_layout(at(100, 100)), at(60, 60));
    f.set_scroll(ctx.mc, 2.0);
    EXPECT_EQ(f.local_to_layout(at(100, 100)), at(60, 300));
  });
}

}  // namespace
}  // namespace kestrune
