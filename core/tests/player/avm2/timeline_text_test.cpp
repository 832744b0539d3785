// Text objects a script finds on an AS3 timeline: a named field placed by
// the timeline is its parent's property, and a static text gives its glyphs'
// characters through StaticText.text (null when it has none). The static
// text is laid in the test kit's fixed font, whose glyph i is character 32 + i.
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/context.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "layout_fixture.hpp"
#include "timeline_fixture.hpp"

namespace kestrune {
namespace timeline_text_test {
namespace {

using test::Tags;

constexpr std::uint16_t kFont = 40;

// DefineText: id, empty bounds, identity matrix, 8 glyph bits and no advance
// bits; one record that sets the font and a 10-pixel height, then the glyphs.
Tags define_text_in_fixed_font(std::uint16_t id, std::string_view text) {
  Tags body = Tags().u16(id).u8(0).u8(0).u8(8).u8(0);
  body.u8(0x88).u16(kFont).u16(200).u8(static_cast<std::uint8_t>(text.size()));
  for (const char ch : text) body.u8(static_cast<std::uint8_t>(ch - 32));
  return body.u8(0);
}

avm2::Value property(avm2::Context& cx, const avm2::Value& object, std::string_view name) {
  const auto value = object.get_public_property(cx.intern(name), cx);
  EXPECT_TRUE(value.has_value()) << name;
  return value ? *value : avm2::Value();
}

std::string text_of(avm2::Context& cx, const avm2::Value& value) {
  if (value.is_null()) return "null";
  return std::string(value.coerce_to_string(cx)->as_wstr().to_utf8_lossy().view());
}

avm2::Value object_at(UpdateContext& context, std::int32_t depth) {
  const DisplayObject child = *test::root_of(context).as_display_object().get().children->child_at_depth(depth);
  return avm2::Value(*avm2::Object::from_handle(child.get().avm2_object));
}

TEST(TimelineTextTest, ANamedFieldIsItsParentsPropertyAndStaticTextGivesItsCharacters) {
  Tags tags;
  // DefineEditText 3: empty bounds, ReadOnly and HasText, no variable, "hi".
  tags.tag(37, Tags().u16(3).u8(0).u8(0x88).u8(0x00).str("").str("hi"));
  tags.tag(11, define_text_in_fixed_font(4, "Hello"));
  test::define_text(tags, 5);
  test::place2(tags, {.depth = 1, .id = 3, .name = "label"});
  test::place2(tags, {.depth = 2, .id = 4});
  test::place2(tags, {.depth = 3, .id = 5});
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true}));
  player.step();
  player.with([&](UpdateContext& context) {
    const auto movie = test::root_of(context).as_display_object().get().movie;
    const font::Font font = font::Font::from_swf_tag(context.mc, test::fixed_font_tag(kFont, "Fixed"),
                                                     movie->encoding, font::FontType::Embedded);
    context.library.library_for_movie_mut(movie).register_character(
        kFont, Character{.tag = CharacterTag::Font, .font = FontDescriptor{"Fixed", false, false}, .font_object = font});
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    const avm2::Value root(*avm2::Object::from_handle(test::root_of(context).as_display_object().get().avm2_object));

    const avm2::Value label = property(cx, root, "label");
    ASSERT_TRUE(label.is_object());
    EXPECT_EQ(label.as_object(), object_at(context, 1).as_object());
    EXPECT_EQ(text_of(cx, property(cx, label, "text")), "hi");

    EXPECT_EQ(text_of(cx, property(cx, object_at(context, 2), "text")), "Hello");
    EXPECT_EQ(text_of(cx, property(cx, object_at(context, 3), "text")), "null");
    EXPECT_EQ(context.avm2.uncaught_error_count, 0u);
  });
}

}  // namespace
}  // namespace timeline_text_test
}  // namespace kestrune
