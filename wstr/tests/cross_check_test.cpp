// Randomised agreement between the engine string operations and the standard
// views over the same units, across widths and across the short and long
// search and hash paths.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "strings.hpp"

namespace wstr {
namespace {

// A string over a small alphabet (so needles occur), narrow when possible.
struct Sample {
  std::u16string units;
  std::string narrow;  // valid when is_latin1
  bool is_latin1 = true;
  // Both views borrow the sample's own buffers, so the sample must outlive them and stay
  // unchanged.
  WStr narrow_view() const { return WStr::from_latin1(narrow); }
  WStr wide_view() const { return WStr::from_wide(units); }
};

Sample make_sample(std::mt19937& rng, std::size_t len, bool allow_wide) {
  static constexpr char16_t alphabet[] = {u'a', u'b', u'n', u'\u00E9', u' ', u'\u3000', u'\u0100'};
  // The first five letters are all below 256, so without allow_wide the sample can be viewed in
  // both widths.
  const int letters = allow_wide ? 7 : 5;
  Sample s;
  for (std::size_t i = 0; i < len; ++i) {
    const char16_t u = alphabet[rng() % letters];
    s.units.push_back(u);
    s.is_latin1 = s.is_latin1 && u < 256;
    // Larger letters are cut to their low byte, 0x3000 to 0x00 for example. The two buffers keep
    // equal lengths, but one such letter makes the narrow text unusable, and is_latin1 then stays
    // false.
    s.narrow.push_back(static_cast<char>(u));
  }
  return s;
}

std::optional<std::uint32_t> reference_find(const std::u16string& hay, const std::u16string& needle) {
  auto i = std::u16string_view(hay).find(needle);
  if (i == std::u16string_view::npos) return std::nullopt;
  return static_cast<std::uint32_t>(i);
}

// An empty needle is found at the end of the haystack here, while the forward search finds it at
// 0.
std::optional<std::uint32_t> reference_rfind(const std::u16string& hay, const std::u16string& needle) {
  auto i = std::u16string_view(hay).rfind(needle);
  if (i == std::u16string_view::npos) return std::nullopt;
  return static_cast<std::uint32_t>(i);
}

TEST(CrossCheckTest, FindAgreesWithTheStandardSearchInEveryWidth) {
  // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    // Each third round allows up to 299 units, the others up to 39.
    const std::size_t hay_len = rng() % (round % 3 == 0 ? 300 : 40);
    const bool wide_hay = round % 2 == 0;
    Sample hay = make_sample(rng, hay_len, wide_hay);
    // Needles have 0 to 4 units. Wide letters are allowed only in rounds 1, 5, 9 and so on, which
    // are odd and so have a Latin-1 haystack; a needle containing such a letter must then be
    // reported as absent.
    Sample needle = make_sample(rng, rng() % 5, round % 4 == 1);
    std::vector<WStr> hays{hay.wide_view()};
    if (hay.is_latin1) hays.push_back(hay.narrow_view());
    std::vector<WStr> needles{needle.wide_view()};
    // The wide form is tested in each round and the narrow one when it exists, so up to four width
    // pairs share one expected result.
    if (needle.is_latin1) needles.push_back(needle.narrow_view());
    for (WStr h : hays) {
      for (WStr n : needles) {
        ASSERT_EQ(h.find(n), reference_find(hay.units, needle.units)) << h.debug() << " / " << n.debug();
        ASSERT_EQ(h.rfind(n), reference_rfind(hay.units, needle.units)) << h.debug() << " / " << n.debug();
      }
      // The single-unit searches take the needle's first unit, which an empty needle does not
      // have.
      if (!needle.units.empty()) {
        const char16_t unit = needle.units[0];
        auto expected = reference_find(hay.units, std::u16string(1, unit));
        ASSERT_EQ(h.find(unit), expected);
        if (unit < 256) {
          // The cast selects the byte argument, which must agree with the 16-bit search just
          // above.
          ASSERT_EQ(h.find(static_cast<std::uint8_t>(unit)), expected);
        }
      }
    }
  }
}

TEST(CrossCheckTest, NarrowAndWideFormsHashAndCompareAlike) {
  std::mt19937 rng(777);
  // Lengths around the 8- and 16-byte words and the 512-unit packing blocks.
  for (std::size_t len : {0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 63, 64, 65, 511, 512, 513, 1024, 1500}) {
    Sample s = make_sample(rng, len, false);
    const WStr narrow = s.narrow_view();
    const WStr wide = s.wide_view();
    EXPECT_EQ(fast_hash(narrow), fast_hash(wide)) << len;
    EXPECT_EQ(fnv1a_hash(narrow), fnv1a_hash(wide)) << len;
    testing::RecordingHasher narrow_bytes, wide_bytes;
    narrow.hash(narrow_bytes);
    wide.hash(wide_bytes);
    EXPECT_EQ(narrow_bytes.bytes, wide_bytes.bytes) << len;
    // Four bytes of length, then one byte per unit, since all letters used here are below 0x100.
    EXPECT_EQ(narrow_bytes.bytes.size(), len + 4);
    EXPECT_TRUE(wide.is_latin1());
    EXPECT_EQ(narrow, wide);
    EXPECT_EQ(narrow.cmp(wide), std::strong_ordering::equal);
    // An empty string has no unit to change, and the remainder by a zero length would be
    // undefined.
    if (len > 0) {
      // One wide unit anywhere makes it another string.
      std::u16string changed = s.units;
      // 0x0101 is not in the sample alphabet, so the replacement is certain to differ from the old
      // unit.
      changed[rng() % len] = u'\u0101';
      const WStr other = WStr::from_wide(changed);
      EXPECT_FALSE(other.is_latin1());
      EXPECT_NE(fast_hash(other), fast_hash(narrow));
      EXPECT_NE(other, narrow);
    }
  }
}

TEST(CrossCheckTest, EqualityFindsADifferenceAtEveryPosition) {
  // Covers the word-at-a-time comparison of short strings and the block
  // comparison of longer ones.
  for (std::size_t len = 1; len <= 40; ++len) {
    std::u16string units(len, u'q');
    std::string bytes(len, 'q');
    for (std::size_t at = 0; at < len; ++at) {
      // Fresh copies for each position, so the strings differ in exactly one unit.
      std::u16string other_units = units;
      std::string other_bytes = bytes;
      other_units[at] = u'r';
      other_bytes[at] = 'r';
      ASSERT_NE(WStr::from_wide(units), WStr::from_wide(other_units)) << len << " " << at;
      ASSERT_NE(WStr::from_latin1(bytes), WStr::from_latin1(other_bytes)) << len << " " << at;
    }
    // The second copy has its own buffer, so equality cannot be settled by comparing addresses.
    ASSERT_EQ(WStr::from_latin1(bytes), WStr::from_latin1(std::string(bytes)));
    ASSERT_EQ(WStr::from_wide(units), WStr::from_wide(std::u16string(units)));
  }
}

TEST(CrossCheckTest, HashesSpreadOverTheLowBits) {
  // Short keys differing in one character must not pile into a few buckets.
  std::vector<int> buckets(64);
  for (int i = 0; i < 6400; ++i) {
    const std::string key = "name" + std::to_string(i);
    // The mask keeps the lowest six bits, the ones a table of 64 buckets would use.
    ++buckets[fast_hash(WStr::from_latin1(key)) & 63];
  }
  for (int count : buckets) {
    // 6400 keys over 64 buckets average 100 each, so a count may be off by less than half of that,
    // from 51 to 149.
    EXPECT_GT(count, 50);
    EXPECT_LT(count, 150);
  }
}

}  // namespace
}  // namespace wstr
