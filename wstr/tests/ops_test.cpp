/*
 * Checks the operations that return a view into a string or build a new one: trimming, prefix
 * removal, splitting, replacing, repeating and joining. Inputs are literals wrapped by N (8-bit
 * units) or W (16-bit units). The same text compares equal in both widths, so tests that care
 * about storage also ask is_wide(). Misuse and lengths above the limit end in a fatal error whose
 * message is matched.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/fatal.hpp"
#include "strings.hpp"

namespace wstr {
namespace {

using ::testing::ElementsAre;
using testing::N;
using testing::units;
using testing::W;

TEST(TrimTest, TrimsBasicWhiteSpace) {
  // Vertical tab is outside the basic set, so it stays and stops the trim from the right;
  // trim_start_whitespace does skip it.
  EXPECT_EQ(N("\t a\v").trim(), N("a\v"));
  EXPECT_TRUE(N("   ").trim().is_empty());
  EXPECT_EQ(N(" \r\n a b \n").trim(), N("a b"));
  EXPECT_EQ(N("\n a ").trim_start(), N("a "));
  EXPECT_EQ(W(u"\u3000a").trim(), W(u"\u3000a"));  // not basic white space
  EXPECT_TRUE(W(u"").trim().is_empty());
}

TEST(TrimTest, TrimsScriptWhiteSpaceBeforeNumbers) {
  EXPECT_THAT(units(W(u"\u3000\u2028"
                      u"1")
                        .trim_start_whitespace()),
              ElementsAre(0x31));
  // The literal is split because a hex escape takes in the hex digits that follow it: \xA01 would
  // be one escape. The no-break space is not skipped.
  EXPECT_EQ(N("\xA0"
              "1")
                .trim_start_whitespace(),
            N("\xA0"
              "1"));
  EXPECT_EQ(N("\v\f 7").trim_start_whitespace(), N("7"));
  EXPECT_EQ(W(u"\u200B\u205F\u2029x").trim_start_whitespace(), N("x"));
  EXPECT_EQ(W(u"\u200Cx").trim_start_whitespace(), W(u"\u200Cx"));
}

TEST(PrefixTest, SkipsTheFirstUnitOfEitherWidth) {
  EXPECT_EQ(N("6onPress").skip_first_unit(), N("onPress"));
  EXPECT_EQ(W(u"\u0100x").skip_first_unit(), N("x"));
  // Dropping the wide unit does not narrow the rest, although x alone would fit in eight bits.
  EXPECT_TRUE(W(u"\u0100x").skip_first_unit().is_wide());
  EXPECT_TRUE(N("7").skip_first_unit().is_empty());
  OSTREL_EXPECT_FATAL((void)N("").skip_first_unit(), "string indices out of bounds");
}

TEST(PrefixTest, StripsPrefixes) {
  EXPECT_TRUE(N("abc").starts_with(N("")));
  EXPECT_TRUE(N("").starts_with(N("")));
  EXPECT_TRUE(W(u"abc").starts_with(N("ab")));
  EXPECT_FALSE(N("ab").starts_with(N("abc")));
  EXPECT_FALSE(N("ab").starts_with(W(u"\u0100")));
  // A full match yields a present but empty rest, so test the optional, not is_empty(), to learn
  // whether the prefix was there.
  auto rest = N("ab").strip_prefix(N("ab"));
  ASSERT_TRUE(rest);
  EXPECT_TRUE(rest->is_empty());
  EXPECT_EQ(N("xab").strip_prefix(N("ab")), std::nullopt);
  EXPECT_EQ(N("#fff").strip_prefix_char('#'), N("fff"));
  EXPECT_EQ(N("").strip_prefix_char('#'), std::nullopt);
  EXPECT_EQ(N("-5").strip_prefix_any_of(UnitSet("+-")), N("5"));
  EXPECT_EQ(N("").strip_prefix_any_of(UnitSet("+-")), std::nullopt);
  EXPECT_EQ(N("005").trim_start_matches(UnitSet("0")), N("5"));
  EXPECT_EQ(W(u"\u0100"
              u"0")
                .trim_start_matches(UnitSet("0")),
            W(u"\u0100"
              u"0"));
}

// Copies the pieces into u16string so that narrow and wide ones compare with the same literals.
std::vector<std::u16string> pieces(Split split) {
  std::vector<std::u16string> out;
  for (WStr piece : split) out.emplace_back(piece.begin(), piece.end());
  return out;
}

TEST(SplitTest, YieldsEveryPieceIncludingEmptyOnes) {
  EXPECT_THAT(pieces(N("a,,b").split(',')), ElementsAre(u"a", u"", u"b"));
  EXPECT_THAT(pieces(N("").split(',')), ElementsAre(u""));
  EXPECT_THAT(pieces(N(",").split(',')), ElementsAre(u"", u""));
  EXPECT_THAT(pieces(W(u"x\u3000y").split(u'\u3000')), ElementsAre(u"x", u"y"));
  // 0x2F is the code of '/', so this fails if a separator is compared by half of its bits instead
  // of as a whole unit.
  EXPECT_THAT(pieces(N("a/b").split(u'\u2F00')), ElementsAre(u"a/b"));
  auto once = N("k=v=w").split_once_char('=');
  ASSERT_TRUE(once);
  EXPECT_EQ(once->first, N("k"));
  EXPECT_EQ(once->second, N("v=w"));
  EXPECT_EQ(N("kv").split_once_char('='), std::nullopt);
}

TEST(SplitTest, ReadsAListOfNumbers) {
  std::vector<double> numbers;
  // trim() must come before the parse, since parse_f64 rejects surrounding blanks. The piece x
  // fails to parse and is left out.
  for (WStr piece : N(" 1, 2.5 ,x, -3e1").split(','))
    if (auto v = piece.trim().parse_f64()) numbers.push_back(*v);
  EXPECT_THAT(numbers, ElementsAre(1.0, 2.5, -30.0));
}

TEST(ReplaceTest, ReplacesEveryNonOverlappingMatch) {
  // An empty needle matches before each unit and at the end: at 0, 1 and 2 here.
  EXPECT_EQ(N("ab").replace(N(""), N("-")), N("-a-b-"));
  EXPECT_EQ(N("aaa").replace(N("aa"), N("x")), N("xa"));
  EXPECT_EQ(N("a.b.c").replace_char('.', N("::")), N("a::b::c"));
  // CR and LF are replaced one by one, so the pair becomes two spaces.
  EXPECT_EQ(N("a\r\nb").replace_line_breaks(N(" ")), N("a  b"));
}

TEST(ReplaceTest, ResultWidthFollowsTheInputs) {
  EXPECT_FALSE(N("abc").replace(N("x"), W(u"\u0100")).is_wide());  // no match: a narrow copy
  EXPECT_TRUE(N("abc").replace(N("b"), W(u"\u0100")).is_wide());
  EXPECT_TRUE(N("abc").replace(N("b"), W(u"B")).is_wide());   // a wide replacement widens
  EXPECT_TRUE(W(u"abc").replace(N("abc"), N("")).is_wide());  // a wide string stays wide
  EXPECT_EQ(W(u"a\u0100").replace(N("a"), N("b")), W(u"b\u0100"));
}

TEST(RepeatTest, RepeatsByDoubling) {
  EXPECT_EQ(N("ab").repeat(3), N("ababab"));
  // Unlike replace, repeat narrows a wide source whose units all fit in eight bits.
  WString narrowed = W(u"AB").repeat(2);
  EXPECT_FALSE(narrowed.is_wide());
  EXPECT_EQ(narrowed, N("ABAB"));
  EXPECT_TRUE(N("ab").repeat(0).is_empty());
  EXPECT_FALSE(W(u"x").repeat(0).is_wide());
  WString wide = W(u"\u0100z").repeat(5);
  EXPECT_TRUE(wide.is_wide());
  // Exactly 2 * 5 units, not rounded up to 16 as plain doubling would give.
  EXPECT_EQ(wide.capacity(), 10u);
  EXPECT_EQ(wide, W(u"\u0100z\u0100z\u0100z\u0100z\u0100z"));
  EXPECT_EQ(N("abc").repeat(7).len(), 21u);
}

TEST(RepeatDeathTest, ALengthAboveTheLimitIsFatal) {
  // 2 * 0x40000000 is 2^31 = 2147483648, the length quoted in the message.
  OSTREL_EXPECT_FATAL((void)N("ab").repeat(0x4000'0000u), "Too many code units in Kestrune string (len = 2147483648)");
}

TEST(JoinTest, JoinsWithTheSeparator) {
  WString mixed = join({N("a"), W(u"\u0100")}, N(","));
  EXPECT_TRUE(mixed.is_wide());
  EXPECT_THAT(units(mixed), ElementsAre(0x61, 0x2C, 0x0100));
  EXPECT_TRUE(join(std::span<const WStr>(), N(",")).is_empty());
  // Two of the views are wide, but no unit is above 0xFF, so the result is narrow. Its length is 1
  // + 2 + 1 + 2 + 0 = 6.
  WString narrowed = join({W(u"x"), N("y"), N("")}, W(u"--"));
  EXPECT_FALSE(narrowed.is_wide());
  EXPECT_EQ(narrowed, N("x--y--"));
  EXPECT_EQ(narrowed.capacity(), 6u);
  EXPECT_TRUE(join({N(""), N("")}, N("")).is_empty());
}

TEST(JoinDeathTest, ALengthAboveTheLimitIsFatal) {
  // Empty pieces add nothing, so the length comes from the separators alone: 65535 * 40000 =
  // 2621400000.
  std::vector<WStr> many(0x10000, N(""));
  WStr sep = N("ab");
  // 65535 separators of two units fit; make the separator long enough not to.
  OSTREL_EXPECT_FATAL(
      {
        static const std::string big(40000, 'x');
        (void)join(many, WStr::from_latin1(big));
      },
      "Too many code units in Kestrune string (len = 2621400000)");
  EXPECT_EQ(join(many, sep).len(), 2u * 0xFFFF);
}

}  // namespace
}  // namespace wstr
