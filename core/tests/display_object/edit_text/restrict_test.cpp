// Restrict patterns: what each pattern form lets through, the case mapping of
// the filter, and the sorted merged ranges that keep a character test fast.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/display_object/edit_text.hpp"
#include "text_fixture.hpp"

namespace kestrune {
namespace {

EditTextRestrict parse(std::optional<std::string_view> pattern) {
  if (!pattern) return EditTextRestrict::parse(std::nullopt);
  const wstr::WString text = test::wtext(*pattern);
  return EditTextRestrict::parse(text.as_wstr());
}

std::string allowed_of(const EditTextRestrict& r, std::string_view probe) {
  std::string out;
  for (char c : probe)
    if (r.allows(static_cast<unsigned char>(c))) out += c;
  return out;
}

TEST(EditTextRestrictTest, EveryPatternForm) {
  struct Case {
    std::optional<std::string_view> pattern;
    std::string_view expected;  // what of the probe passes
  };
  constexpr std::string_view probe = "AMZamz09-^\\ !";
  const Case cases[] = {
      {"A-Z0-9", "AMZ09"},
      {"^a-z", "AMZ09-^\\ !"},
      {"a-z^m", "az"},
      {"a^b^c", "a"},  // a and c only
      {"\\-", "-"},
      {"z-a", "z"},
      {"-z", "AMZamz09-^\\ !"},   // everything from 0 up to z
      {"a-c-e", "AMZa09-^\\ !"},  // "-e" after a range starts at 0: up to e
      {"", ""},
      {std::nullopt, "AMZamz09-^\\ !"},
      {"^", "AMZamz09-^\\ !"},
      {"\\^\\\\", "^\\"},
      {"AB\\", "A"},  // a trailing "\" is dropped: A and B only
  };
  for (const Case& c : cases) {
    const EditTextRestrict r = parse(c.pattern);
    EXPECT_EQ(allowed_of(r, probe), c.expected) << (c.pattern ? std::string(*c.pattern) : "none");
  }
  const EditTextRestrict abc = parse("a^b^c");
  EXPECT_TRUE(abc.allows('a'));
  EXPECT_FALSE(abc.allows('b'));
  EXPECT_TRUE(abc.allows('c'));
  EXPECT_TRUE(parse("-z").allows(0));
  EXPECT_FALSE(parse("-z").allows('z' + 1));
  EXPECT_TRUE(parse("a-c-e").allows('e'));
  EXPECT_FALSE(parse("a-c-e").allows('f'));
  EXPECT_TRUE(parse("AB\\").allows('B'));
}

TEST(EditTextRestrictTest, SourceIsKeptAndNoneAllowsEveryCharacter) {
  const EditTextRestrict none = parse(std::nullopt);
  EXPECT_FALSE(none.source);
  EXPECT_TRUE(none.allows(0x10FFFF));
  const EditTextRestrict digits = parse("0-9");
  ASSERT_TRUE(digits.source);
  EXPECT_EQ(digits.source->as_wstr().display(), "0-9");
  EXPECT_TRUE(parse("").source);
}

TEST(EditTextRestrictTest, LoneSurrogatesAreReplacementCharacters) {
  wstr::WString pattern;
  pattern.push_unit(0xD800);
  const EditTextRestrict r = EditTextRestrict::parse(pattern.as_wstr());
  EXPECT_TRUE(r.allows(0xFFFD));
  EXPECT_FALSE(r.allows(0xD800));
}

TEST(EditTextRestrictTest, FilterChangesTheCaseOfAsciiLettersOnly) {
  const EditTextRestrict upper = parse("A-Z");
  EXPECT_EQ(upper.filter('a'), std::optional<std::uint32_t>('A'));
  EXPECT_EQ(upper.filter('Q'), std::optional<std::uint32_t>('Q'));
  EXPECT_EQ(upper.filter('1'), std::nullopt);
  EXPECT_EQ(parse("a-z").filter('C'), std::optional<std::uint32_t>('c'));
  // U+00E9 has a capital, but only ASCII letters change case.
  EXPECT_EQ(parse("\xC3\x89").filter(0xE9), std::nullopt);
}

TEST(EditTextRestrictTest, RangesAreSortedAndMerged) {
  const EditTextRestrict r = parse("x-zd-fa-ce^q-sl-mn");
  const std::vector<EditTextRestrict::Range> allowed{{'a', 'f'}, {'x', 'z'}};
  const std::vector<EditTextRestrict::Range> disallowed{{'l', 'n'}, {'q', 's'}};
  EXPECT_EQ(r.allowed, allowed);
  EXPECT_EQ(r.disallowed, disallowed);
}

TEST(EditTextRestrictTest, AMegabytePatternCollapsesToFewRanges) {
  // Half a million single letters and ranges: one pass, then merged.
  std::string pattern;
  while (pattern.size() < (1u << 20)) pattern += "a-mn-z0";
  const EditTextRestrict r = parse(pattern);
  const std::vector<EditTextRestrict::Range> merged{{'0', '0'}, {'a', 'z'}};
  EXPECT_EQ(r.allowed, merged);
  EXPECT_TRUE(r.allows('q'));
  EXPECT_FALSE(r.allows('1'));
}

}  // namespace
}  // namespace kestrune
