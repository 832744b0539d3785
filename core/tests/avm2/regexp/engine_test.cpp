// The engine behind RegExp: ECMAScript options, names, searches from an
// offset over the whole subject, and the limits that stop hostile patterns.
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/regexp/engine.hpp"

namespace kestrune::avm2::regexp {
namespace {

// Compiles small patterns, searches short subjects and checks the outcome: a match with its
// ranges, no match, or a search limit. The helper joins both steps and gives nullopt for a
// rejected pattern as well as for no match, so rejection is tested on compile itself; a search
// that hits a limit fails the calling test. Ranges are half-open byte offsets counted from the
// start of the subject, not from the search offset.
std::optional<EngineMatch> first(std::string_view pattern, std::string_view subject, std::size_t offset = 0,
                                 EngineOptions options = {}) {
  auto compiled = CompiledPattern::compile(pattern, options);
  if (!compiled) return std::nullopt;
  auto found = compiled->find(subject, offset);
  EXPECT_TRUE(found) << pattern;
  return found ? *found : std::nullopt;
}

TEST(RegExpEngine, EcmaScriptSyntaxAndOptions) {
  struct Case {
    const char* pattern;
    const char* subject;
    EngineOptions options;
    bool matches;
  };
  // "[]" is a class with no members, so no character can match it. In "(a)?\1b" the group takes no
  // part, and a back-reference to such a group matches the empty string.
  const Case cases[] = {
      {"\\u0041", "A", {}, true},
      {"\\x41", "A", {}, true},
      {"[]", "a", {}, false},
      {"(a)?\\1b", "b", {}, true},
      {"a$", "a\n", {}, false},
      {"a$", "a\n", {.multiline = true}, true},
      {"a.b", "a\nb", {}, false},
      {"a.b", "a\nb", {.dotall = true}, true},
      {"A B", "ab", {.ignore_case = true, .extended = true}, true},
      {"\u00e9", "\u00c9", {.ignore_case = true}, true},
  };
  for (const Case& c : cases) {
    const auto m = first(c.pattern, c.subject, 0, c.options);
    EXPECT_EQ(m.has_value(), c.matches) << c.pattern << " on " << c.subject;
  }
}

TEST(RegExpEngine, RejectedPatternsCompileToNothing) {
  for (const char* bad : {"(a", "(?<n>a)(?<n>b)", "a{2,1}", "[b-a]", "\\"})
    EXPECT_FALSE(CompiledPattern::compile(bad, {})) << bad;
  // The parentheses balance, so it is the nesting depth that gets this pattern refused, not its
  // syntax.
  const std::string deep(300, '(');
  EXPECT_FALSE(CompiledPattern::compile(deep + "a" + std::string(300, ')'), {}));
}

TEST(RegExpEngine, GroupsAndNames) {
  auto compiled = CompiledPattern::compile("(?<first>a)|(?P<second>b)(c)?", {});
  ASSERT_TRUE(compiled);
  // Groups are numbered across both alternatives and the whole match isn't counted, so index 0 is
  // the first group.
  ASSERT_EQ(compiled->capture_count(), 3u);
  const auto names = compiled->group_names();
  EXPECT_EQ(names[0], "first");
  EXPECT_EQ(names[1], "second");
  EXPECT_FALSE(names[2]);
  const auto m = compiled->find("xb", 0).value();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->range, (ByteRange{1, 2}));
  EXPECT_FALSE(m->captures[0]);
  EXPECT_EQ(m->captures[1], (ByteRange{1, 2}));
  EXPECT_FALSE(m->captures[2]);
}

TEST(RegExpEngine, SearchesFromAnOffsetSeeTheWholeSubject) {
  // Look-behind and ^ look at what lies before the offset.
  EXPECT_EQ(first("(?<=a)b", "ab", 1)->range, (ByteRange{1, 2}));
  EXPECT_FALSE(first("^b", "ab", 1));
  EXPECT_EQ(first("b", "abab", 2)->range, (ByteRange{3, 4}));
  EXPECT_EQ(first("", "ab", 2)->range, (ByteRange{2, 2}));
  // Offset 2, the end of "ab", can still give an empty match; offset 3 lies past the end and finds
  // nothing.
  EXPECT_FALSE(first("a", "ab", 3));
}

// Without the limit the search would take about 2^30 steps: hitting it is
// what keeps the search short.
TEST(RegExpEngine, CatastrophicBacktrackingHitsALimit) {
  auto compiled = CompiledPattern::compile("(a+)+$", {});
  ASSERT_TRUE(compiled);
  // The final "b" makes $ fail after each way of splitting the run of "a" between the two loops.
  const std::string subject = std::string(30, 'a') + "b";
  const auto found = compiled->find(subject, 0);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error(), SearchLimit::Backtracking);
}

TEST(RegExpEngine, AMegabyteSubjectIsSearchedWithoutLimits) {
  const std::string subject(1 << 20, 'a');
  auto compiled = CompiledPattern::compile("a*b|a$", {});
  ASSERT_TRUE(compiled);
  const auto found = compiled->find(subject, 0);
  ASSERT_TRUE(found);
  ASSERT_TRUE(*found);
  // No "b" exists, so only "a$" can match, at the last byte. Rescanning for "a*b" from each start
  // would read about 2^39 characters.
  EXPECT_EQ((*found)->range, (ByteRange{subject.size() - 1, subject.size()}));
}

}  // namespace
}  // namespace kestrune::avm2::regexp
