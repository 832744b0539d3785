/*
 * Checks how strings are read as characters and written out as text: decoding of surrogate pairs,
 * UTF-8 conversion, the display and debug forms, and the mapping from UTF-8 byte offsets to unit
 * indices. Wide strings may hold unpaired surrogates, and the forms treat them differently:
 * chars() flags them, UTF-8 output replaces them, debug escapes them and the offset mapping gives
 * up when it has to cross one.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "strings.hpp"

namespace wstr {
namespace {

using ::testing::ElementsAre;
using testing::N;
using testing::W;

TEST(CharsTest, DecodesSurrogatePairsAndReportsUnpairedUnits) {
  std::vector<DecodedChar> chars;
  for (DecodedChar c : W(u"a\xD83D\xDE00"
                         u"\xD800"
                         u"b"
                         u"\xDC00")
                           .chars())
    chars.push_back(c);
  // The pair decodes as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The flag is true for a surrogate
  // without a partner, whose own value is kept.
  EXPECT_THAT(chars, ElementsAre(DecodedChar{U'a', false}, DecodedChar{0x1F600, false}, DecodedChar{0xD800, true},
                                 DecodedChar{U'b', false}, DecodedChar{0xDC00, true}));
  // A high surrogate before a non-surrogate: the next unit is decoded next.
  std::vector<DecodedChar> high;
  for (DecodedChar c : W(u"\xD800"
                         u"\xD800"
                         u"\xDC00")
                           .chars())
    high.push_back(c);
  // The first 0xD800 is reported alone without using up the second, which then pairs with 0xDC00
  // to give 0x10000.
  EXPECT_THAT(high, ElementsAre(DecodedChar{0xD800, true}, DecodedChar{0x10000, false}));
  std::vector<DecodedChar> narrow;
  for (DecodedChar c : N("\xE9").chars()) narrow.push_back(c);
  EXPECT_THAT(narrow, ElementsAre(DecodedChar{0xE9, false}));
}

TEST(NextCharBoundaryTest, StepsOverSurrogatePairs) {
  WStr s = W(
      u"\xD83D\xDE00"
      u"x"
      u"\xD83D");
  EXPECT_EQ(utils::next_char_boundary(s, 0), 2u);
  EXPECT_EQ(utils::next_char_boundary(s, 2), 3u);
  EXPECT_EQ(utils::next_char_boundary(s, 3), 4u);  // high surrogate that ends the string
  // A position past the end gives the length, 4, rather than an error.
  EXPECT_EQ(utils::next_char_boundary(s, 9), 4u);
  EXPECT_EQ(utils::next_char_boundary(N("ab"), 0), 1u);
}

TEST(ToUtf8Test, BorrowsNarrowAsciiAndReplacesUnpairedSurrogates) {
  static constexpr std::string_view ascii = "plain";
  Utf8Text borrowed = WStr::from_latin1(ascii).to_utf8_lossy();
  EXPECT_TRUE(borrowed.is_borrowed());
  // Equal pointers show that no copy was made, so the source characters must outlive the borrowed
  // text.
  EXPECT_EQ(borrowed.view().data(), ascii.data());

  Utf8Text replaced = W(u"A\xD800"
                        u"B")
                          .to_utf8_lossy();
  EXPECT_FALSE(replaced.is_borrowed());
  // EF BF BD is the UTF-8 form of U+FFFD, the replacement character.
  EXPECT_EQ(replaced.view(),
            "A\xEF\xBF\xBD"
            "B");
  EXPECT_EQ(N("caf\xE9").to_utf8_lossy().view(), "caf\xC3\xA9");
  EXPECT_EQ(W(u"\u20AC\xD83D\xDE00").to_utf8_lossy().view(), "\xE2\x82\xAC\xF0\x9F\x98\x80");
  // Wide text is copied even when it is all ASCII, because its 16-bit units are not UTF-8 bytes.
  EXPECT_FALSE(W(u"abc").to_utf8_lossy().is_borrowed());
}

TEST(DisplayTest, WritesCharactersAndFormatsThroughFmt) {
  EXPECT_EQ(N("caf\xE9").display(), "caf\xC3\xA9");
  EXPECT_EQ(W(u"x\xDC00").display(), "x\xEF\xBF\xBD");
  EXPECT_EQ(fmt::format("[{}]", N("ok")), "[ok]");
  // {:?} selects the debug form, with quotes and escapes, while {} writes the display form.
  EXPECT_EQ(fmt::format("{:?}", W(u"\t")), "\"\\t\"");
  EXPECT_EQ(fmt::format("{}", WString::from_utf8_parts("\xE2\x82\xAC")), "\xE2\x82\xAC");
}

struct DebugCase {
  WStr input;
  // UTF-8 bytes including the surrounding quotes, which debug() adds itself.
  std::string_view expected;
};

class DebugFormTest : public ::testing::TestWithParam<DebugCase> {};

TEST_P(DebugFormTest, EscapesAsDescribed) { EXPECT_EQ(GetParam().input.debug(), GetParam().expected); }

// The case starting with \0 passes its length, 4, because a view built from the pointer alone
// would end at the NUL. A combining accent is escaped, while printable characters beyond ASCII are
// written as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebugFormTest,
    ::testing::Values(DebugCase{N("a\"b\\"), R"("a\"b\\")"}, DebugCase{W(u"\xD800"), R"("\u{d800}")"},
                      DebugCase{N("\t"), R"("\t")"}, DebugCase{N(std::string_view("\0\n\r'", 4)), R"("\0\n\r\'")"},
                      DebugCase{N("\x01\x7F"), R"("\u{1}\u{7f}")"},
                      DebugCase{N("\xE9"), "\"\xC3\xA9\""},                   // printable Latin-1 as it is
                      DebugCase{W(u"e\u0301"), R"("e\u{301}")"},              // combining acute accent
                      DebugCase{W(u"\xD83D\xDE00"), "\"\xF0\x9F\x98\x80\""},  // a pair is one character
                      DebugCase{N(""), R"("")"}));

TEST(Utf8OffsetTest, MapsByteOffsetsToUnitIndices) {
  // 'a' (1 byte), U+00E9 (2), U+20AC (3), U+1F600 (4, two units), 'b' (1)
  WStr s = W(
      u"a\u00E9\u20AC\xD83D\xDE00"
      u"b");
  // The result pairs a unit index with the byte offset of that boundary, which can lie beyond the
  // offset asked for.
  EXPECT_EQ(s.utf8_offset_to_index(0), (Utf8Boundary{0, 0}));
  EXPECT_EQ(s.utf8_offset_to_index(1), (Utf8Boundary{1, 1}));
  EXPECT_EQ(s.utf8_offset_to_index(2), (Utf8Boundary{2, 3}));  // inside U+00E9: its end
  EXPECT_EQ(s.utf8_offset_to_index(6), (Utf8Boundary{3, 6}));
  // Bytes 6 to 10 belong to the surrogate pair, so offset 7 moves to its end: units 1 + 1 + 1 + 2
  // = 5, bytes 1 + 2 + 3 + 4 = 10.
  EXPECT_EQ(s.utf8_offset_to_index(7), (Utf8Boundary{5, 10}));
  EXPECT_EQ(s.utf8_offset_to_index(11), (Utf8Boundary{6, 11}));
  EXPECT_EQ(s.utf8_offset_to_index(12), std::nullopt);  // past the end
  // Narrow units above 0x7F count as two bytes, so two units span three bytes.
  EXPECT_EQ(N("\xE9x").utf8_offset_to_index(3), (Utf8Boundary{2, 3}));
  EXPECT_EQ(W(u"a\xD800"
              u"b")
                .utf8_offset_to_index(3),
            std::nullopt);                                                 // unpaired surrogate on the way
  EXPECT_EQ(W(u"a\xD800").utf8_offset_to_index(1), (Utf8Boundary{1, 1}));  // reached before it
}

}  // namespace
}  // namespace wstr
