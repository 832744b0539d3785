/*
 * Checks the searchers that find a needle, a single unit, a set of units or a predicate match in a
 * string, and the find, rfind and contains calls that take such patterns. The helpers drain a
 * searcher from the front, from the back or step by step and collect half-open ranges of unit
 * indices. A searcher is stateful: both ends consume the same remaining text, so the order of
 * calls decides what is reported.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "strings.hpp"

namespace wstr {
namespace {

using pattern::Range;
using pattern::SearchStep;
using ::testing::ElementsAre;
using testing::N;
using testing::W;

// Takes the searcher by value and uses it up; the loop ends at the first empty optional.
template <class Searcher>
std::vector<Range> matches_forward(Searcher s) {
  std::vector<Range> out;
  while (auto m = s.next_match()) out.push_back(*m);
  return out;
}

// Ranges are listed in the order found, so the last match in the text comes first.
template <class Searcher>
std::vector<Range> matches_backward(Searcher s) {
  std::vector<Range> out;
  while (auto m = s.next_match_back()) out.push_back(*m);
  return out;
}

// Stepping one step at a time must agree with the fast match search.
std::vector<Range> matches_by_steps(pattern::StrSearcher s) {
  std::vector<Range> out;
  // Reject steps are dropped and only Done ends the loop; stopping at a Reject would lose later
  // matches.
  for (SearchStep step = s.next(); step.kind != SearchStep::Kind::Done; step = s.next())
    if (step.kind == SearchStep::Kind::Match) out.push_back({step.start, step.end});
  return out;
}

struct NeedleCase {
  // Becomes part of the test name, so it must be unique in the table and hold just letters, digits
  // and underscores.
  std::string_view name;
  WStr haystack;
  WStr needle;
  std::vector<Range> forward;
  // Not simply forward reversed: in "aaa" the needle "aa" is found at 0 to 2 from the front but at
  // 1 to 3 from the back.
  std::vector<Range> backward;
};

class NeedleSearchTest : public ::testing::TestWithParam<NeedleCase> {};

TEST_P(NeedleSearchTest, FindsTheMatchesFromBothEnds) {
  const NeedleCase& c = GetParam();
  // Each check builds a new searcher, since a drained one has nothing left to report.
  EXPECT_EQ(matches_forward(pattern::StrSearcher(c.haystack, c.needle)), c.forward);
  EXPECT_EQ(matches_by_steps(pattern::StrSearcher(c.haystack, c.needle)), c.forward);
  EXPECT_EQ(matches_backward(pattern::StrSearcher(c.haystack, c.needle)), c.backward);
}

// Covers width mixes, overlaps and lengths. In "abababc" the candidates at 0 and 2 agree for two
// units and fail on the third, so the search must resume and find 4 to 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, NeedleSearchTest,
    ::testing::Values(NeedleCase{"NonOverlapping", N("aaaa"), N("aa"), {{0, 2}, {2, 4}}, {{2, 4}, {0, 2}}},
                      NeedleCase{"NonOverlappingOdd", N("aaa"), N("aa"), {{0, 2}}, {{1, 3}}},
                      NeedleCase{
                          "Empty", N("abc"), N(""), {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
                      NeedleCase{"NarrowInWide", W(u"\u0100ab"), N("ab"), {{1, 3}}, {{1, 3}}},
                      NeedleCase{"WideNotLatin1InNarrow", N("a\xE9"), W(u"\u0100"), {}, {}},
                      NeedleCase{"WideLatin1InNarrow", N("xab"), W(u"ab"), {{1, 3}}, {{1, 3}}},
                      NeedleCase{"LongerThanHaystack", N("ab"), N("abc"), {}, {}},
                      NeedleCase{"WideInWide", W(u"\u3000x\u3000x"), W(u"\u3000x"), {{0, 2}, {2, 4}}, {{2, 4}, {0, 2}}},
                      NeedleCase{"SameLength", N("abc"), W(u"abc"), {{0, 3}}, {{0, 3}}},
                      NeedleCase{"FirstUnitRepeats", N("abababc"), N("abc"), {{4, 7}}, {{4, 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NeedleSearchTest, BothEndsNeverReportARangeTwice) {
  // The front takes 0 to 2 and the back 2 to 4. The ends have then met, so neither reports
  // anything more.
  pattern::StrSearcher s(N("abab"), N("ab"));
  EXPECT_EQ(s.next_match(), (Range{0, 2}));
  EXPECT_EQ(s.next_match_back(), (Range{2, 4}));
  EXPECT_EQ(s.next_match(), std::nullopt);
  EXPECT_EQ(s.next_match_back(), std::nullopt);

  // An empty needle has three positions in two units. The ends take 0, 2 and then 1, and the
  // middle one must not be given out again from the back.
  pattern::StrSearcher e(N("ab"), N(""));
  EXPECT_EQ(e.next(), SearchStep::match(0, 0));
  EXPECT_EQ(e.next_back(), SearchStep::match(2, 2));
  EXPECT_EQ(e.next(), SearchStep::match(1, 1));
  EXPECT_EQ(e.next_back(), SearchStep::done());
}

TEST(NeedleSearchTest, RejectsCoverTheCandidatePositions) {
  pattern::StrSearcher s(N("xab"), N("ab"));
  // The steps cover the text without gaps: unit 0 is rejected, then the match takes 1 to 3.
  EXPECT_EQ(s.next(), SearchStep::reject(0, 1));
  EXPECT_EQ(s.next(), SearchStep::match(1, 3));
  EXPECT_EQ(s.next(), SearchStep::done());
  pattern::StrSearcher b(N("abx"), N("ab"));
  EXPECT_EQ(b.next_back(), SearchStep::reject(2, 3));
  EXPECT_EQ(b.next_back(), SearchStep::match(0, 2));
  EXPECT_EQ(b.next_back(), SearchStep::done());
}

TEST(CharSearchTest, MatchesUnitsAcrossWidths) {
  // A unit above 0xFF cannot occur in a narrow string, so the search must come back empty rather
  // than compare a truncated value.
  EXPECT_EQ(matches_forward(pattern::CharSearcher(N("a\xE9\xE9"), std::uint16_t{0x0100})), std::vector<Range>{});
  EXPECT_EQ(matches_backward(pattern::CharSearcher(N("a\xE9\xE9"), std::uint16_t{0x0100})), std::vector<Range>{});
  EXPECT_EQ(matches_forward(pattern::CharSearcher(W(u"x\u00E9"), std::uint8_t{0xE9})), (std::vector<Range>{{1, 2}}));
  EXPECT_EQ(matches_forward(pattern::CharSearcher(N("a,b,"), std::uint8_t{','})), (std::vector<Range>{{1, 2}, {3, 4}}));
  EXPECT_EQ(matches_backward(pattern::CharSearcher(W(u"\u0100a\u0100"), std::uint16_t{0x0100})),
            (std::vector<Range>{{2, 3}, {0, 1}}));
  pattern::CharSearcher reject(N("  x"), std::uint8_t{' '});
  // next_reject passes over matching units and returns the first that differs, here x at index 2.
  EXPECT_EQ(reject.next_reject(), (Range{2, 3}));
}

TEST(UnitSetSearchTest, MatchesAndRejectsMembers) {
  const UnitSet blanks(" \t");
  pattern::UnitSetSearcher s(N("  x "), blanks);
  EXPECT_EQ(s.next_reject(), (Range{2, 3}));
  pattern::UnitSetSearcher w(W(u"\u3000 "), blanks);
  EXPECT_EQ(w.next_reject(), (Range{0, 1}));  // a wide unit never belongs to the set
  EXPECT_EQ(matches_forward(pattern::UnitSetSearcher(N("a\tb c"), blanks)), (std::vector<Range>{{1, 2}, {3, 4}}));
  EXPECT_EQ(matches_backward(pattern::UnitSetSearcher(N("a\tb c"), blanks)), (std::vector<Range>{{3, 4}, {1, 2}}));
  EXPECT_EQ(matches_forward(pattern::UnitSetSearcher(N("abc"), UnitSet(""))), std::vector<Range>{});
}

TEST(PatternTest, ThreeUnitsAndPredicates) {
  EXPECT_EQ(matches_forward(pattern::ThreeUnitSearcher(W(u"a<b&c>"), pattern::ThreeUnits{'<', '>', '&'})),
            (std::vector<Range>{{1, 2}, {3, 4}, {5, 6}}));
  // A stateful predicate: stops at the first non-digit, accumulating the digits
  // before it as a wrapping 32-bit value.
  std::uint32_t value = 0;
  // Returning true means a match, so find stops at the first non-digit. The capture by reference
  // keeps the sum after the call, and it is right only if units are visited once each, front to
  // back.
  auto not_digit = [&value](std::uint16_t u) {
    if (u >= '0' && u <= '9') {
      // Unsigned arithmetic wraps by definition: 429496729 * 10 + 7 is 4294967297, which leaves 1.
      value = value * 10 + (u - '0');
      return false;
    }
    return true;
  };
  EXPECT_EQ(N("4294967297px").find(not_digit), 10u);
  EXPECT_EQ(value, 1u);
}

TEST(FindTest, FindsEveryPatternKind) {
  WStr s = N("key=value=x");
  EXPECT_EQ(s.find(N("value")), 4u);
  EXPECT_EQ(s.find('='), 3u);
  EXPECT_EQ(s.rfind('='), 9u);
  EXPECT_EQ(s.rfind(N("=")), 9u);
  EXPECT_EQ(s.find(u'v'), 4u);
  // The earliest position wins, not the order in the set: v at 4 comes before x at 10.
  EXPECT_EQ(s.find(UnitSet("xv")), 4u);
  EXPECT_EQ(s.rfind(UnitSet("ev")), 8u);
  EXPECT_EQ(s.find(N("nope")), std::nullopt);
  EXPECT_EQ(s.find(WString::from_utf8_parts("=x")), 9u);
  EXPECT_TRUE(s.contains(N("y=v")));
  EXPECT_FALSE(s.contains(u'\u0100'));
  EXPECT_TRUE(W(u"caf\u00E9").contains_char(0xE9));
  EXPECT_EQ(N("\xE9t\xE9").find('\xE9'), 0u);  // a char is its byte value, not sign-extended
}

}  // namespace
}  // namespace wstr
