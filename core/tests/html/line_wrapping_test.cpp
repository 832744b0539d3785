// Where a line breaks, for the fixed font (120 twips a character): break
// opportunities of old and new movies, the East Asian punctuation rules,
// cutting the first word of a line, and the room running out.
#include <gtest/gtest.h>

#include "core/html/line_wrapping.hpp"
#include "layout_fixture.hpp"

namespace kestrune::html::line_wrapping {
namespace {

using test::CHAR;

// One call of wrap_line and its answer. Width and offset are in twips, the offset being room
// already used on the line. The answer is the index, in UTF-16 units, of the first unit on the
// next line. 0 moves the whole text down, and no value means that the line is not broken here.
struct Case {
  const char* name;
  std::u16string text;
  std::int32_t width;
  std::int32_t offset;
  bool start_of_line;
  std::uint8_t version;
  std::optional<std::uint32_t> answer;
};

TEST(LineWrappingTest, Answers) {
  // In "well-known" a width of 500 holds four characters, 480 twips. Version 8 may break after the
  // hyphen, which needs 600, so the answer is 0. Version 7 may also break before it, which gives
  // 4. In the bracket rows, 370 holds three characters, but a break there would put the closing
  // bracket first on the next line, so it moves back to 2.
  const std::vector<Case> cases = {
      {"empty text fits", u"", 0, 100, true, 8, std::nullopt},
      {"the space stays on the first line", u"hello world", 8 * CHAR, 0, false, 8, 6},
      {"a first word is cut", u"hello world", 3 * CHAR, 0, true, 8, 3},
      {"an old movie cuts two or more units", u"hello world", 3 * CHAR, 0, true, 7, 3},
      {"one letter is still a cut", u"hello world", CHAR, 0, true, 8, 1},
      {"an old movie lets one letter overflow", u"hello world", CHAR, 0, true, 7, std::nullopt},
      {"no room for even one letter", u"hello world", CHAR / 2, 0, true, 8, 1},
      {"only after the hyphen", u"well-known", 500, 0, false, 8, 0},
      {"also before the hyphen in old movies", u"well-known", 500, 0, false, 7, 4},
      {"no break before a space", u"a  b", 130, 0, false, 8, 3},
      {"a break after each space in old movies", u"a  b", 130, 0, false, 7, 2},
      {"between ideographs", u"\u4E00\u4E01\u4E02", 2 * CHAR, 0, false, 8, 2},
      {"not after an opening bracket", u"\u300C\u4E00\u4E01\u300D", 130, 0, false, 8, 0},
      {"not before a closing bracket", u"\u300C\u4E00\u4E01\u300D", 370, 0, false, 8, 2},
      {"an offset past the width", u"abc", 100, 200, false, 8, 1},
      {"an offset past the width in old movies", u"abc", 100, 200, false, 7, std::nullopt},
      {"never half of a surrogate pair", u"\U0001F600abc", 100, 200, false, 8, 2},
      {"trailing spaces are not measured", u"ab   ", 2 * CHAR, 0, false, 8, std::nullopt},
      {"everything fits", u"ab cd", 10 * CHAR, 0, false, 8, std::nullopt},
  };
  test::LayoutArena fx;
  fx.run([&](LayoutContext& ctx, test::LayoutRoot&) {
    const auto font = font::FontSet::make({font::Font::from_swf_tag(ctx.mc, test::fixed_font_tag(1, "Fixed"),
                                                                    SwfEncoding::Utf8, font::FontType::Embedded)});
    const font::EvalParameters params{240, 0, false};
    for (const Case& c : cases) {
      const auto text = wstr::WStr::from_wide(std::u16string_view(c.text));
      // A failing row is reported by its name and the remaining rows still run.
      EXPECT_EQ(wrap_line(*font, text, params, c.width, c.offset, c.start_of_line, c.version), c.answer) << c.name;
    }
  });
}

TEST(LineWrappingTest, PunctuationTables) {
  // Opening characters may not end a line and closing ones may not start one. The two hexadecimal
  // values are the fullwidth curly brackets; "!" shows that the closing table holds more than
  // brackets.
  EXPECT_TRUE(is_opening_character(U'('));
  EXPECT_TRUE(is_opening_character(0xFF5B));
  EXPECT_FALSE(is_opening_character(U')'));
  EXPECT_TRUE(is_closing_character(U'!'));
  EXPECT_TRUE(is_closing_character(0xFF5D));
  EXPECT_FALSE(is_closing_character(U'('));
}

}  // namespace
}  // namespace kestrune::html::line_wrapping
