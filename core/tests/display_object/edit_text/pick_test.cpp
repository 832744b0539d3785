// A text field under the mouse pointer: links, the pick of each machine and
// the cursor.
#include <gtest/gtest.h>

#include "core/display_object/edit_text_mouse.hpp"
#include "field_fixture.hpp"

namespace kestrune {
namespace pick_test {

using swf::EditTextFlag;

swf::Point stage(std::int32_t x, std::int32_t y) { return {swf::Twips(x), swf::Twips(y)}; }

// "go" is a link, " on" is not: characters 0-1 lie at 40..280 twips, the
// rest up to 640, all of them 40..280 high.
constexpr std::string_view LINKED = "<a href=\"asfunction:go\">go</a> on";
// Stage points equal field points as long as the field has no matrix of its own. The link ends at
// 280, so 100 is on it and 500 on the plain text; 3000 is beyond the 2000 wide field.
const swf::Point OVER_LINK = stage(100, 100);
const swf::Point OVER_TEXT = stage(500, 100);
const swf::Point OUTSIDE = stage(3000, 100);

TEST(EditTextPickTest, LinksLieUnderTheirOwnBoxesOnly) {
  test::FieldArena arena;
  arena.with_field(test::field_tag(EditTextFlag::HTML, LINKED), [](html::LayoutContext&, EditText f) {
    EXPECT_TRUE(f.is_link_at(OVER_LINK));
    // The exact top left corner of the link's box, where one twip further left is already outside.
    EXPECT_TRUE(f.is_link_at(stage(40, 40))) << "edges count";
    EXPECT_FALSE(f.is_link_at(stage(39, 40)));
    EXPECT_FALSE(f.is_link_at(OVER_TEXT));
    // Height 300 is past the line's end at 280 but still inside the field, which is 400 high.
    EXPECT_FALSE(f.is_link_at(stage(100, 300))) << "below the line";
  });
}

TEST(EditTextPickTest, ANonSelectableAvm1FieldIsPickedOnlyOverALink) {
  test::FieldArena arena;
  arena.with_field(test::field_tag(EditTextFlag::HTML | EditTextFlag::NO_SELECT, LINKED),
                   [](html::LayoutContext& ctx, EditText f) {
                     EXPECT_TRUE(f.mouse_pick_avm1(OVER_LINK));
                     // The point is inside the field and on text, yet without a link there the
                     // field lets the mouse pass.
                     EXPECT_FALSE(f.mouse_pick_avm1(OVER_TEXT));
                     EXPECT_EQ(f.mouse_cursor(OVER_LINK), MouseCursor::Hand);
                     EXPECT_EQ(f.mouse_cursor(OVER_TEXT), MouseCursor::Arrow);
                     // The pick for the other machine must miss even on the link, because the
                     // field belongs to an AVM1 movie.
                     EXPECT_EQ(f.mouse_pick_avm2(OVER_LINK), Avm2MousePick::Miss) << "not an AS3 field";
                     // Hidden last, since the checks above need a visible field.
                     f.as_display_object().write(ctx.mc).base.set(display_flags::visible, false);
                     EXPECT_FALSE(f.mouse_pick_avm1(OVER_LINK)) << "hidden";
                   });
  // The same text in a selectable field: now the whole bounds take the mouse, edges included, and
  // the cursor over plain text is the text beam and no longer the arrow.
  arena.with_field(test::field_tag(EditTextFlag::HTML, LINKED), [](html::LayoutContext&, EditText f) {
    EXPECT_TRUE(f.mouse_pick_avm1(OVER_TEXT));
    EXPECT_TRUE(f.mouse_pick_avm1(stage(2000, 400))) << "the bounds' corner";
    EXPECT_FALSE(f.mouse_pick_avm1(OUTSIDE));
    EXPECT_EQ(f.mouse_cursor(OVER_TEXT), MouseCursor::IBeam);
  });
}

TEST(EditTextPickTest, AnAs3FieldFromStaticTextLetsTheMouseThroughBesideLinks) {
  test::FieldArena arena;
  const auto movie = arena.avm2;
  arena.with_field(
      test::field_tag(EditTextFlag::HTML | EditTextFlag::NO_SELECT | EditTextFlag::WAS_STATIC, LINKED),
      [](html::LayoutContext&, EditText f) {
        EXPECT_EQ(f.mouse_pick_avm2(OVER_LINK), Avm2MousePick::Hit);
        // Beside the link the answer is neither a hit nor a miss: the point is in the field, but
        // the mouse is passed on to the parent. Outside the bounds it is a plain miss.
        EXPECT_EQ(f.mouse_pick_avm2(OVER_TEXT), Avm2MousePick::PropagateToParent);
        EXPECT_EQ(f.mouse_pick_avm2(OUTSIDE), Avm2MousePick::Miss);
        EXPECT_FALSE(f.mouse_pick_avm1(OVER_LINK)) << "not an AVM1 field";
      },
      movie);
  // Without the static-text flag, a field that cannot be selected takes the mouse anywhere on its
  // text, link or not.
  arena.with_field(
      test::field_tag(EditTextFlag::NO_SELECT, "plain"),
      [](html::LayoutContext&, EditText f) { EXPECT_EQ(f.mouse_pick_avm2(OVER_TEXT), Avm2MousePick::Hit); }, movie);
}

TEST(EditTextPickTest, AMatrixThatCannotBeInvertedFindsNothing) {
  test::FieldArena arena;
  arena.with_field(test::field_tag(EditTextFlag::HTML, LINKED), [](html::LayoutContext& ctx, EditText f) {
    // With all four factors zero the determinant is zero, so no stage point can be carried back
    // into the field.
    display_object::set_matrix(ctx.mc, f.as_display_object(), render::Matrix{0.0f, 0.0f, 0.0f, 0.0f, {}, {}});
    // This matrix puts the whole field on the stage origin, so the origin is the point most likely
    // to be taken for a hit. All three lookups must give up instead.
    EXPECT_FALSE(f.screen_position_to_index(stage(0, 0)));
    EXPECT_FALSE(f.is_link_at(stage(0, 0)));
    EXPECT_FALSE(f.mouse_pick_avm1(stage(0, 0)));
  });
}

}  // namespace
}  // namespace kestrune
