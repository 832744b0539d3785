/*
 * Exercises the growable string and its borrowed view: when a buffer turns wide, how its capacity
 * grows, how bytes are decoded into it and which lengths or indices end in a fatal error. Many
 * expectations check the stored units and the width separately, because strings of different
 * widths compare equal when their units match. The decoding table runs through one parameterised
 * test, which builds a string from each row's bytes. The death tests match the text of the fatal
 * message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/fatal.hpp"
#include "strings.hpp"

namespace wstr {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::N;
using testing::units;
using testing::W;

TEST(WStringTest, StaysNarrowUntilAUnitNeedsSixteenBits) {
  WString s;
  EXPECT_FALSE(s.is_wide());
  EXPECT_EQ(s.capacity(), 0u);
  s.push_unit(0x00E9);
  EXPECT_FALSE(s.is_wide());
  EXPECT_EQ(s.len(), 1u);
  // 0x0100 is the first value that does not fit in eight bits. The unit already stored has to
  // survive the change of width.
  s.push_unit(0x0100);
  EXPECT_TRUE(s.is_wide());
  EXPECT_THAT(units(s), ElementsAre(0x00E9, 0x0100));
}

TEST(WStringTest, PushCharAboveTheBasicPlaneStoresASurrogatePair) {
  WString s;
  s.push_byte('a');
  // 0x1F600 - 0x10000 is 0xF600. Its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
  // give DE00.
  s.push_char(U'\U0001F600');
  EXPECT_TRUE(s.is_wide());
  EXPECT_THAT(units(s), ElementsAre(0x0061, 0xD83D, 0xDE00));
  s.push_char(U'\u00FF');  // a wide buffer takes Latin-1 characters as units
  EXPECT_THAT(units(s), ElementsAre(0x0061, 0xD83D, 0xDE00, 0x00FF));
}

TEST(WStringTest, PushingAWideViewWidensEvenWhenItsUnitsAreLatin1) {
  WString s;
  s.push_str(N("x"));
  s.push_str(W(u"abc"));
  // The width follows the pushed view, not the values in it, though each unit here would fit in a
  // byte.
  EXPECT_TRUE(s.is_wide());
  EXPECT_EQ(s.as_wstr(), N("xabc"));
  WString narrow;
  narrow.push_str(N("\xE9t\xE9"));
  EXPECT_FALSE(narrow.is_wide());
  WString wide;
  wide.push_unit(0x0100);
  // The opposite case: narrow units are stored as 16-bit ones and the buffer stays wide.
  wide.push_str(N("\xE9"));
  EXPECT_THAT(units(wide), ElementsAre(0x0100, 0x00E9));
  EXPECT_TRUE(wide.is_wide());
}

TEST(WStringTest, GrowsGeometricallyFromTheLeastCapacity) {
  WString narrow;
  narrow.push_byte('a');
  EXPECT_EQ(narrow.capacity(), 8u);
  // The eighth of these pushes is the ninth byte in all, one more than the least capacity, so 8
  // doubles to 16.
  for (int i = 0; i < 8; ++i) narrow.push_byte('b');
  EXPECT_EQ(narrow.capacity(), 16u);
  narrow.reserve(100);  // more than double: exactly what was asked for
  // 9 units held plus 100 asked for is 109, which is above the doubled capacity of 32.
  EXPECT_EQ(narrow.capacity(), 109u);

  WString wide;
  wide.push_unit(0x3000);
  // The least capacity is counted in units and depends on the width: 4 wide ones against 8 narrow
  // ones.
  EXPECT_EQ(wide.capacity(), 4u);
}

TEST(WStringTest, WideningKeepsTheLengthAsCapacityThenGrows) {
  WString s;
  // Eight bytes fill the least capacity exactly, so the next push has to widen and grow at once.
  for (char c : std::string_view("abcdefgh")) s.push_byte(static_cast<std::uint8_t>(c));
  EXPECT_EQ(s.capacity(), 8u);
  s.push_unit(0x0100);  // widened to capacity 8, then doubled for the append
  EXPECT_TRUE(s.is_wide());
  EXPECT_EQ(s.capacity(), 16u);
  EXPECT_EQ(s.as_wstr(), W(u"abcdefgh\u0100"));
}

TEST(WStringTest, AppendingItsOwnUnitsIsSafe) {
  WString s = N("ab").to_owned();
  // The source lies in the buffer being regrown, so its units must still be readable after the
  // move. Each round doubles the length: 2 units become 128 after six.
  for (int i = 0; i < 6; ++i) s.push_str(s);  // each push regrows the buffer
  EXPECT_EQ(s.len(), 128u);
  EXPECT_EQ(s.as_wstr(), N("ab").repeat(64));
  // Units 1 and 2 of "abab…" are "ba", so the last four units turn into "ab" followed by "ba".
  s.push_str(s.as_wstr().slice(1, 3));
  EXPECT_EQ(s.as_wstr().slice_from(126), N("abba"));

  WString bytes = N("x\xC3\xA9").to_owned();
  // The three Latin-1 units are read back as UTF-8 bytes, so C3 A9 is appended as the single unit
  // E9. push_utf8_bytes copies its input first when it belongs to this buffer.
  bytes.push_utf8_bytes(bytes.as_wstr().narrow());
  EXPECT_EQ(bytes.as_wstr(), N("x\xC3\xA9x\xE9"));
}

TEST(WStringTest, ToOwnedAllocatesExactlyTheLength) {
  WString s = N("hello").to_owned();
  // An owned copy is not rounded up to the least capacity of 8.
  EXPECT_EQ(s.capacity(), 5u);
  EXPECT_FALSE(s.is_wide());
  WString w = W(u"\u0100\u0101").to_owned();
  EXPECT_TRUE(w.is_wide());
  EXPECT_EQ(w.capacity(), 2u);
  // An empty copy keeps the width of its source even though it needs no storage.
  WString empty = W(u"").to_owned();
  EXPECT_TRUE(empty.is_wide());
  EXPECT_EQ(empty.capacity(), 0u);
}

TEST(WStringTest, CopiesAreDeepAndRawPartsRoundTrip) {
  WString a = WString::from_utf8_parts("caf\xC3\xA9");
  WString b = a;
  b.push_byte('!');
  EXPECT_EQ(a.as_wstr(), N("caf\xE9"));
  EXPECT_EQ(b.as_wstr(), N("caf\xE9!"));

  WString::RawParts parts = std::move(b).into_raw_parts();
  // The test relies on into_raw_parts leaving the string empty, since b is read again after the
  // move.
  EXPECT_TRUE(b.is_empty());
  // For a narrow string the length word is the plain length; a wide one also has the top bit set.
  EXPECT_EQ(parts.len_word, 5u);
  WString c = WString::from_raw_parts(parts);
  EXPECT_EQ(c.as_wstr(), N("caf\xE9!"));
}

TEST(WStringTest, ValidUtf8IsNarrowWhenEveryCharacterIsLatin1) {
  WString cafe = WString::from_utf8_parts("caf\xC3\xA9");
  EXPECT_FALSE(cafe.is_wide());
  EXPECT_THAT(units(cafe), ElementsAre(0x63, 0x61, 0x66, 0xE9));
  WString euro = WString::from_utf8_parts("\xE2\x82\xAC");
  EXPECT_TRUE(euro.is_wide());
  EXPECT_THAT(units(euro), ElementsAre(0x20AC));
  WString emoji = WString::from_utf8_parts("a\xF0\x9F\x98\x80");
  EXPECT_THAT(units(emoji), ElementsAre(0x61, 0xD83D, 0xDE00));

  EXPECT_TRUE(WString::from_utf8_parts("").is_empty());
  WString empty;
  empty.push_utf8_bytes({});
  // Empty input returns before any growth, so nothing is allocated.
  EXPECT_EQ(empty.capacity(), 0u);

  WString wide;
  wide.push_unit(0x0100);
  wide.push_utf8("ab\xC3\xA9");  // a wide buffer takes everything as UTF-16
  EXPECT_THAT(units(wide), ElementsAre(0x0100, 0x61, 0x62, 0xE9));
}

struct LenientCase {
  // Built from a literal without a length, so the bytes of a case end at the first NUL and cannot
  // contain one.
  std::string_view bytes;
  std::vector<std::uint16_t> units;
  bool wide;
};

class LenientDecodingTest : public ::testing::TestWithParam<LenientCase> {};

TEST_P(LenientDecodingTest, DecodesEveryByteSequence) {
  const LenientCase& c = GetParam();
  WString s = WString::from_utf8_bytes_parts(
      std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
  // Units and width are checked apart because a wrong width could still hold the right values.
  EXPECT_THAT(units(s), ElementsAreArray(c.units));
  EXPECT_EQ(s.is_wide(), c.wide);
}

// A refused lead byte stands for itself, and decoding resumes at the very next byte. For E0 82 A9
// the value is (0x02 << 6) | 0x29 = 0xA9, which is not below 0x80 and so is taken despite its
// length. For F7 BF BF BF, 0x1FFFFF - 0x10000 is 0x1EFFFF, whose upper part 0x7BF runs past the
// high surrogates: 0xD800 + 0x7BF = 0xDFBF.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LenientDecodingTest,
    ::testing::Values(LenientCase{"\xC3\xA9", {0xE9}, false},                            // two-byte Latin-1
                      LenientCase{"ab\xC3", {0x61, 0x62, 0xC3}, false},                  // lead byte at the end
                      LenientCase{"\xC0\x80", {0xC0, 0x80}, false},                      // over-long NUL refused
                      LenientCase{"\xE0\x82\xA9", {0xA9}, false},                        // over-long U+00A9 taken
                      LenientCase{"\xED\xA0\x80", {0xD800}, true},                       // surrogate value kept
                      LenientCase{"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}, true},           // four-byte form
                      LenientCase{"\xE2\x28\xA1", {0xE2, 0x28, 0xA1}, false},            // broken sequence
                      LenientCase{"\x80\xBF", {0x80, 0xBF}, false},                      // stray continuations
                      LenientCase{"\xFF\x80\x80\x80", {0xFF, 0x80, 0x80, 0x80}, false},  // payload 0, value < 0x80
                      LenientCase{"\xF7\xBF\xBF\xBF", {0xDFBF, 0xDFFF}, true},           // 0x1FFFFF, beyond Unicode
                      LenientCase{"\xF8\x88\x80\x80", {0x8000}, true},          // five leading ones: 3 continuations
                      LenientCase{"\xF4\x90\x80\x80", {0xDC00, 0xDC00}, true},  // 0x110000 as a pair
                      LenientCase{"x\xE2\x82", {0x78, 0xE2, 0x82}, false},      // truncated three-byte form
                      LenientCase{"\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}, true}));  // width decided by a later unit

TEST(FromUtf8Test, BorrowsPureAscii) {
  static constexpr std::string_view hello = "hello";
  MaybeOwned s = from_utf8(hello);
  EXPECT_FALSE(s.is_owned());
  // The same address shows that the view borrows the input, which therefore has to outlive it.
  EXPECT_EQ(s.view().data(), hello.data());
  EXPECT_EQ(s.view(), N("hello"));

  // One byte outside ASCII is enough to have the whole text decoded into an owned string.
  MaybeOwned owned = from_utf8(std::string_view("h\xC3\xA9"));
  EXPECT_TRUE(owned.is_owned());
  EXPECT_FALSE(owned.view().is_wide());
  EXPECT_THAT(units(owned.view()), ElementsAre(0x68, 0xE9));
}

TEST(WStrTest, ViewsRangesAndIteration) {
  WStr s = W(u"a\u0100bc");
  EXPECT_EQ(s.len(), 4u);
  EXPECT_TRUE(s.is_wide());
  EXPECT_EQ(s[1], 0x0100);
  EXPECT_EQ(s.slice(1, 3), W(u"\u0100b"));
  // A slice keeps the width of its string, even where its units are all ASCII.
  EXPECT_TRUE(s.slice(2, 4).is_wide());
  // An empty range at the very end is valid, while reading index 4 is not: get reports that as an
  // empty result.
  EXPECT_EQ(s.slice(4, 4).len(), 0u);
  EXPECT_EQ(s.get(4), std::nullopt);
  std::vector<std::uint16_t> reversed(s.rbegin(), s.rend());
  EXPECT_THAT(reversed, ElementsAre(0x63, 0x62, 0x0100, 0x61));
  // Bit 31 marks the string as wide and the lower bits hold the length, 4.
  EXPECT_EQ(s.len_word(), 0x8000'0004u);
}

TEST(WStrTest, EmptyViewsFromNullPointersAreUsable) {
  // A default-made standard view has a null data pointer; comparing, searching and copying must
  // cope with it at length 0.
  WStr a = WStr::from_latin1(std::string_view());
  WStr b = WStr::from_wide(std::u16string_view());
  EXPECT_EQ(a, N(""));
  EXPECT_EQ(b, a);
  EXPECT_EQ(a.find(N("")), 0u);
  EXPECT_EQ(a.cmp(N("")), std::strong_ordering::equal);
  EXPECT_TRUE(b.to_owned().is_empty());
}

TEST(WStrTest, SplitAsciiPrefix) {
  auto [prefix, rest] = N("abc\xE9z").split_ascii_prefix();
  EXPECT_EQ(prefix, N("abc"));
  EXPECT_EQ(rest, N("\xE9z"));
  auto [wprefix, wrest] = W(u"abc").split_ascii_prefix();
  // No prefix is split off a wide string, even an entirely ASCII one.
  EXPECT_TRUE(wprefix.is_empty());
  EXPECT_EQ(wrest, N("abc"));
}

TEST(WStrDeathTest, IndicesOutOfBoundsAreFatal) {
  WStr s = N("abc");
  OSTREL_EXPECT_FATAL((void)s[3], "string indices out of bounds");
  // Reversed bounds fail just as an end beyond the length does.
  OSTREL_EXPECT_FATAL((void)s.slice(2, 1), "string indices out of bounds");
  OSTREL_EXPECT_FATAL((void)s.slice(0, 4), "string indices out of bounds");
}

TEST(WStrDeathTest, LengthsAboveTheLimitAreFatal) {
  // The byte already held matters: 1 + MAX_LEN is 2147483648, one above the limit.
  OSTREL_EXPECT_FATAL(
      {
        WString s;
        s.push_byte('a');
        s.reserve(WStr::MAX_LEN);
      },
      "Too many code units in Kestrune string (len = 2147483648)");
  // 0x8000'0000 is the first length that would need the bit used as the wide flag.
  OSTREL_EXPECT_FATAL((void)WString::with_capacity(0x8000'0000u, false),
                      "Too many code units in Kestrune string (len = 2147483648)");
}

}  // namespace
}  // namespace wstr
