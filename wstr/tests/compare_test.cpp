/*
 * Checks that a string's identity lies in its units and not in their storage width: narrow and
 * wide forms must be equal, order alike and feed the same bytes to a hasher. That agreement is
 * what lets a hash set holding wide keys be searched with narrow views. The later tests cover case
 * mapping, first the tables unit by unit, then the comparisons that ignore case and the ASCII-only
 * conversions.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unordered_set>

#include "strings.hpp"

namespace wstr {
namespace {

using ::testing::ElementsAre;
using testing::N;
using testing::RecordingHasher;
using testing::W;

// Returns the bytes a string feeds to a hasher. Comparing these is stricter than comparing hash
// values, which can collide.
std::vector<std::uint8_t> hash_input(WStr s) {
  RecordingHasher h;
  s.hash(h);
  return h.bytes;
}

TEST(CompareTest, NarrowAndWideFormsAreOneString) {
  EXPECT_TRUE(N("abc").eq(W(u"abc")));
  EXPECT_EQ(N("abc").cmp(W(u"abc")), std::strong_ordering::equal);
  // The length comes first as four bytes, lowest first, then one byte for each unit below 0x100.
  EXPECT_THAT(hash_input(N("abc")), ElementsAre(3, 0, 0, 0, 0x61, 0x62, 0x63));
  EXPECT_EQ(hash_input(W(u"abc")), hash_input(N("abc")));
  EXPECT_EQ(fnv1a_hash(N("abc")), fnv1a_hash(W(u"abc")));
  EXPECT_NE(N("abc"), N("abd"));
  EXPECT_NE(N("ab"), W(u"abc"));
  EXPECT_NE(N("\xE9"), W(u"\u0100"));
}

TEST(CompareTest, WideUnitsHashLowByteFirst) {
  EXPECT_THAT(hash_input(W(u"\u0100")), ElementsAre(1, 0, 0, 0, 0x00, 0x01));
  // Only the unit of 0x100 or more takes two bytes, AC then 20. The length still counts units, 3,
  // and not the four bytes that follow it.
  EXPECT_THAT(hash_input(W(u"a\u20ACb")), ElementsAre(3, 0, 0, 0, 0x61, 0xAC, 0x20, 0x62));
}

TEST(CompareTest, FnvMatchesTheHasherOverTheSameBytes) {
  // Long enough for the wide path to pass several blocks to the hasher.
  WString wide;
  // Each third unit is 0x3000 or more and the others are letters A to Z, so one-byte and two-byte
  // units mix throughout the input.
  for (int i = 0; i < 700; ++i) wide.push_unit(static_cast<std::uint16_t>(i % 3 ? 0x41 + i % 26 : 0x3000 + i));
  for (WStr s : {N(""), N("abc"), W(u"\u0100z"), wide.as_wstr()}) {
    Fnv1a64 h;
    s.hash(h);
    EXPECT_EQ(fnv1a_hash(s), h.finish());
  }
  // FNV-1a of the bytes 00 00 00 00 (the empty string).
  std::uint64_t expected = Fnv1a64::OFFSET_BASIS;
  // XOR with a zero byte changes nothing, so each of the four length bytes is just a
  // multiplication by the prime.
  for (int i = 0; i < 4; ++i) expected *= Fnv1a64::PRIME;
  EXPECT_EQ(fnv1a_hash(N("")), expected);
}

TEST(CompareTest, HashMapsFindWideKeysByNarrowViews) {
  std::unordered_set<WString, Hash, Equal> set;
  set.insert(W(u"name").to_owned());
  // The lookup passes a view without building an owned string. It succeeds only if both the hash
  // and the equality ignore the width.
  EXPECT_TRUE(set.contains(N("name")));
  EXPECT_FALSE(set.contains(N("nam")));
}

TEST(CompareTest, OrdersByUnitValues) {
  EXPECT_LT(N("ab"), N("abc"));
  // Holds only if narrow units compare as unsigned: 0xE9 as a signed byte would be negative and
  // come before z.
  EXPECT_LT(N("z"), N("\xE9"));
  // The first differing unit decides, 0xFF against 0x100, although the left string is longer.
  EXPECT_LT(N("\xFF\xFF"), W(u"\u0100"));
  EXPECT_LT(W(u"\u0100"), W(u"\u0101"));
  EXPECT_GT(W(u"b"), N("abc"));
  EXPECT_LT(W(u"ab"), W(u"abc"));
  // The explicit length of 1 is needed, because a plain literal would end at the NUL and give an
  // empty string.
  EXPECT_LT(N(""), N(std::string_view("\0", 1)));  // the empty string orders before everything else
  EXPECT_EQ(N("").cmp(W(u"")), std::strong_ordering::equal);
  EXPECT_EQ(N(""), W(u""));
}

TEST(CompareTest, Latin1Test) {
  EXPECT_TRUE(N("\xFF").is_latin1());
  // The answer depends on the values, so a wide string can be Latin-1 too.
  EXPECT_TRUE(W(u"\u00FFa").is_latin1());
  EXPECT_FALSE(W(u"a\u0100").is_latin1());
}

TEST(CaseTableTest, HoldsTheEnginesPairs) {
  EXPECT_EQ(utils::lower_case_table().size(), 739u);
  EXPECT_EQ(utils::upper_case_table().size(), 709u);
  // Bisection needs strictly ascending first members.
  for (auto table : {utils::lower_case_table(), utils::upper_case_table()})
    for (std::size_t i = 1; i < table.size(); ++i) ASSERT_LT(table[i - 1].from, table[i].from);
}

// One unit with its expected lower and upper forms; a unit without a mapping is expected back
// unchanged.
struct UnitCase {
  std::uint16_t unit;
  std::uint16_t lower;
  std::uint16_t upper;
};

class UnitCaseTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitCaseTest, MapsThroughTheTables) {
  EXPECT_EQ(utils::to_lower_unit(GetParam().unit), GetParam().lower);
  EXPECT_EQ(utils::to_upper_unit(GetParam().unit), GetParam().upper);
}

// The mappings are not symmetric: 0x0130 lowers to 0x0069, while 0x0131 has only an upper form,
// 0x0049. Upper-casing can also leave Latin-1, as 0x00FF becomes 0x0178. Units such as 0x00B5 and
// 0x023A must stay as they are, so tables generated from full Unicode data would fail here.
INSTANTIATE_TEST_SUITE_P(Units, UnitCaseTest,
                         ::testing::Values(UnitCase{'A', 'a', 'A'}, UnitCase{'z', 'z', 'Z'}, UnitCase{'@', '@', '@'},
                                           UnitCase{0x0130, 0x0069, 0x0130}, UnitCase{0x0131, 0x0131, 0x0049},
                                           UnitCase{0x03C2, 0x03C2, 0x03A2}, UnitCase{0x03A2, 0x03C2, 0x03A2},
                                           UnitCase{0x00B5, 0x00B5, 0x00B5}, UnitCase{0x00FF, 0x00FF, 0x0178},
                                           UnitCase{0x2126, 0x03C9, 0x2126}, UnitCase{0x0220, 0x0220, 0x0220},
                                           UnitCase{0x01C5, 0x01C6, 0x01C4}, UnitCase{0x10A0, 0x10D0, 0x10A0},
                                           UnitCase{0x1F80, 0x1F80, 0x1F88}, UnitCase{0x1FB3, 0x1FB3, 0x1FBC},
                                           UnitCase{0x00C9, 0x00E9, 0x00C9}, UnitCase{0x00D7, 0x00D7, 0x00D7},
                                           UnitCase{0x0101, 0x0101, 0x0100}, UnitCase{0x012F, 0x012F, 0x012E},
                                           UnitCase{0x0178, 0x00FF, 0x0178}, UnitCase{0x1FBE, 0x1FBE, 0x0399},
                                           UnitCase{0xFF21, 0xFF41, 0xFF21}, UnitCase{0xFF5A, 0xFF5A, 0xFF3A},
                                           UnitCase{0x023A, 0x023A, 0x023A}, UnitCase{0x0370, 0x0370, 0x0370},
                                           UnitCase{0x0500, 0x0500, 0x0500}, UnitCase{0x13A0, 0x13A0, 0x13A0},
                                           UnitCase{0x2C00, 0x2C00, 0x2C00}, UnitCase{0xFFFF, 0xFFFF, 0xFFFF}));

TEST(CaseInsensitiveTest, ComparesLowerCasedUnits) {
  // The literals are split because C and c are hex digits and would otherwise be read as part of
  // the escape.
  EXPECT_TRUE(N("\xC9"
                "COLE")
                  .eq_ignore_case(N("\xE9"
                                    "cole")));
  EXPECT_TRUE(W(u"\u10A0").eq_ignore_case(W(u"\u10D0")));
  EXPECT_TRUE(N("Name").eq_ignore_case(W(u"nAME")));
  EXPECT_FALSE(N("name").eq_ignore_case(N("names")));
  // By raw values B (0x42) would come before a (0x61); lower-casing reverses that.
  EXPECT_EQ(N("B").cmp_ignore_case(N("a")), std::strong_ordering::greater);
  EXPECT_EQ(N("a").cmp_ignore_case(N("B")), std::strong_ordering::less);
  EXPECT_EQ(N("ab").cmp_ignore_case(N("AB")), std::strong_ordering::equal);
  EXPECT_EQ(N("ab").cmp_ignore_case(N("ABC")), std::strong_ordering::less);
  // Only the lower-case table is used: U+0131 does not lower to i.
  EXPECT_FALSE(W(u"\u0131").eq_ignore_case(N("i")));
}

TEST(AsciiCaseTest, MapsOnlyAsciiLettersAndKeepsTheWidth) {
  WString upper = N("\xE9-a").to_ascii_uppercase();
  EXPECT_THAT(testing::units(upper), ElementsAre(0xE9, 0x2D, 0x41));
  EXPECT_FALSE(upper.is_wide());
  // The result is allocated at exactly the length of its source.
  EXPECT_EQ(upper.capacity(), 3u);
  WString wide = W(u"ab\u00E9").to_ascii_uppercase();
  EXPECT_TRUE(wide.is_wide());
  EXPECT_EQ(wide, N("AB\xE9"));
  EXPECT_EQ(W(u"Hello \u0100Z").to_ascii_lowercase(), W(u"hello \u0100z"));

  WString s = WString::from_utf8_parts("MiXeD \xC3\x89");
  s.as_wstr_mut().make_ascii_lowercase();
  // C3 89 decodes to the single unit C9, which the in-place ASCII mapping leaves alone.
  EXPECT_EQ(s, N("mixed \xC9"));
}

}  // namespace
}  // namespace wstr
