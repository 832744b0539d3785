// Positions in a field's text: paragraphs, newlines and words, and word
// boundaries of the segmenter itself.
#include <gtest/gtest.h>

#include "core/display_object/word_break.hpp"
#include "field_fixture.hpp"

namespace kestrune {
namespace text_positions_test {

using swf::EditTextFlag;
using test::field_tag;

constexpr std::uint16_t MULTILINE = EditTextFlag::MULTILINE | EditTextFlag::READ_ONLY;

// A paragraph's length counts the character that ends it, so "ab\n" gives 3. Index 5, the length
// of the text, is still a valid position and belongs to the last paragraph, while 6 is past it and
// gives nullopt.
TEST(EditTextPositionsTest, ParagraphsEndAtLineFeedsAndCarriageReturns) {
  test::FieldArena t;
  t.with_field(field_tag(MULTILINE, "ab\ncd"), [](auto&, EditText f) {
    EXPECT_EQ(f.paragraph_length(5), 3u);  // 5 + 1 - 3
    EXPECT_EQ(f.paragraph_length(0), 3u);
    EXPECT_EQ(f.first_char_in_paragraph(4), 3u);
    EXPECT_EQ(f.first_char_in_paragraph(6), std::nullopt);
    EXPECT_EQ(f.paragraph_length(6), std::nullopt);
    EXPECT_TRUE(f.is_newline_at(2));
    EXPECT_EQ(f.next_newline(0), 2u);
    // With no line feed left to find, the result is the length of the text, here 5.
    EXPECT_EQ(f.next_newline(3), 5u);
  });
  t.with_field(field_tag(MULTILINE, "ab\rcd"), [](auto&, EditText f) {
    EXPECT_EQ(f.first_char_in_paragraph(3), 3u);
    EXPECT_EQ(f.first_char_in_paragraph(2), 0u);
    EXPECT_EQ(f.paragraph_length(1), 3u);
    EXPECT_FALSE(f.is_newline_at(2));  // selection's newlines are LF only
    EXPECT_EQ(f.next_newline(0), 5u);
  });
  // An empty field still has one paragraph at 0, and its length is 0 + 1 - 0 = 1.
  t.with_field(field_tag(MULTILINE), [](auto&, EditText f) {
    EXPECT_EQ(f.first_char_in_paragraph(0), 0u);
    EXPECT_EQ(f.first_char_in_paragraph(1), std::nullopt);
    EXPECT_EQ(f.paragraph_length(0), 1u);
  });
}

TEST(EditTextPositionsTest, WordEndsAndStartsInHelloWorld) {
  test::FieldArena t;
  t.with_field(field_tag(0, "hello world"), [](auto&, EditText f) {
    struct Case {
      std::uint32_t index;
      bool stop;
      std::uint32_t end, start;
    };
    // "hello" covers 0 to 5 and "world" 6 to 11. Index 5 is itself a word end: with `stop` set
    // word_end stays at 5, without it the search goes on to 11. word_start gives 0 for both, so
    // `stop` makes no difference to it there.
    const Case cases[] = {
        {1, false, 5, 0},  {5, true, 5, 0},  {5, false, 11, 0},  {6, true, 11, 6},
        {8, false, 11, 6}, {0, false, 5, 0}, {11, false, 11, 6}, {99, false, 11, 6},  // past the text: taken as its end
        {99, true, 11, 6},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(f.word_end(c.index, c.stop), c.end) << c.index << (c.stop ? " stop" : "");
      EXPECT_EQ(f.word_start(c.index, c.stop), c.start) << c.index << (c.stop ? " stop" : "");
    }
  });
}

std::vector<std::uint32_t> boundaries(std::string_view utf8) {
  const wstr::WString text = test::wtext(utf8);
  return word_boundaries(text.as_wstr());
}

TEST(WordBreakTest, BoundariesOfTheWordRules) {
  using B = std::vector<std::uint32_t>;
  struct Case {
    std::string_view text;
    B expected;
  };
  // Offsets count UTF-16 units, so a flag of two surrogate pairs takes 4. Both ends of the text
  // are boundaries, and the empty text has the single boundary 0. In "can't stop" the apostrophe
  // stands between letters and does not split, while the space is a piece of its own: 0, 5, 6, 10.
  const Case cases[] = {
      {"", B{0}},
      {"can't stop", B{0, 5, 6, 10}},
      {"3.14 ab1", B{0, 4, 5, 8}},
      {"a.", B{0, 1, 2}},
      {"a\r\nb", B{0, 1, 3, 4}},
      {"   x", B{0, 3, 4}},
      {"e\xCC\x81t", B{0, 3}},  // a combining accent glues to its letter
      {"snake_case", B{0, 10}},
      {"\xE6\x97\xA5\xE6\x9C\xAC", B{0, 2}},              // ideographs group by the dictionary into words
      {"na\xC3\xAFve caf\xC3\xA9", B{0, 5, 6, 10}},       // Latin-1 letters, narrow text widened in place
      {"\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB", B{0, 3}},  // katakana holds together
      {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", B{0, 4, 8}},  // two flags
      {"1,000.5", B{0, 7}},
      {"a, b", B{0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(boundaries(c.text), c.expected) << c.text;
}

TEST(WordBreakTest, ALoneSurrogateIsAReplacementCharacter) {
  wstr::WString text = test::wtext("a");
  // A high surrogate with no low one after it. It takes one unit and joins neither letter, so each
  // of the three units is bounded on both sides.
  text.push_unit(0xD800);
  text.push_unit('b');
  EXPECT_EQ(word_boundaries(text.as_wstr()), (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace kestrune
