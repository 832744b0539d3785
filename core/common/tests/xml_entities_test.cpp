/*
 * Runs two decoders of XML references over the same tables, since they agree except where an
 * ampersand falls inside a candidate reference. A reference either becomes its character or stays
 * exactly as written, which is not an error. Text that is not valid UTF-8 does fail, and the error
 * carries a byte offset in place of a text. The closing test covers splitting a name into prefix
 * and local part.
 */
#include "common/xml_entities.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kestrune::xml {
namespace {

TEST(XmlEntities, DecodesPredefinedAndCharacterReferences) {
  struct Case {
    std::string_view input;
    std::string_view expected;
  };
  // 20AC in hex is 8364 in decimal, so both spellings give the euro sign. Leading zeros do not
  // count, and 10FFFF is the last code point accepted.
  const Case cases[] = {
      {"a &lt; b", "a < b"},
      {"&#65;&#x42;", "AB"},
      {"&gt;&amp;&apos;&quot;", ">&'\""},
      {"&#x20AC; &#8364; &#x1F600;", "\u20AC \u20AC \U0001F600"},
      {"&#000065;", "A"},
      {"&#x10FFFF;", "\U0010FFFF"},
      {"no references", "no references"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unescape_avm1(c.input), std::string(c.expected)) << c.input;
    EXPECT_EQ(unescape_e4x(c.input), std::string(c.expected)) << c.input;
  }
}

TEST(XmlEntities, LeavesWhatDoesNotDecodeAsWritten) {
  // Names and the hex marker are case-sensitive, so &LT; and &#X41; stay. Zero, surrogates and
  // 110000, one past the last code point, are no characters to decode to.
  const std::string_view unchanged[] = {
      "&nbsp;",
      "&#xZZ;",
      "&#;",
      "&#x;",
      "&#X41;",
      "&#-65;",
      "&#0;",
      "&#xD800;",
      "&#x110000;",
      "&LT;",
      "&;",
      "a & b",
      "a &amp b",
      "&&&&",
      // Past any range, and long enough to overflow any fixed-width number.
      "&#99999999999999999999999999999999999999999999;",
      "&#x0000000000000000000000000000000000000000FFFFFFFFFFFFFFFFFFFF;",
  };
  for (std::string_view text : unchanged) {
    EXPECT_EQ(unescape_avm1(text), std::string(text)) << text;
    EXPECT_EQ(unescape_e4x(text), std::string(text)) << text;
  }
}

TEST(XmlEntities, AmpersandInsideACandidate) {
  // The first decoder starts a new candidate at each ampersand, so the second one here begins a
  // valid &amp;. The other takes all from the first ampersand to the semicolon as one name,
  // "&amp", which it does not know.
  EXPECT_EQ(unescape_avm1("&&amp;"), "&&");
  EXPECT_EQ(unescape_e4x("&&amp;"), "&&amp;");
  EXPECT_EQ(unescape_avm1("&x&lt;&y"), "&x<&y");
  EXPECT_EQ(unescape_e4x("&x&lt;&y"), "&x&lt;&y");
}

TEST(XmlEntities, InvalidUtf8FailsWithoutAPartialText) {
  struct Case {
    std::string_view input;
    std::size_t valid_up_to;
  };
  // The offset counts input bytes before the first bad sequence, not decoded ones: "ok &lt; " is 8
  // bytes long although it decodes to 5.
  const Case cases[] = {
      {"ok &lt; \xff", 8},     {"\xc3", 0},  // cut short
      {"ab\xc0\xaf", 2},                     // overlong
      {"\xed\xa0\x80", 0},                   // surrogate
      {"\xf4\x90\x80\x80", 0},               // past U+10FFFF
      {"\xe2\x82\xac\x80", 3},               // stray continuation byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unescape_avm1(c.input), std::unexpected(Utf8Error{c.valid_up_to})) << c.input;
    EXPECT_EQ(unescape_e4x(c.input), std::unexpected(Utf8Error{c.valid_up_to})) << c.input;
  }
  EXPECT_EQ(unescape_avm1("caf\xc3\xa9 &amp; cr\xc3\xa8me"), "caf\xc3\xa9 & cr\xc3\xa8me");
}

TEST(XmlEntities, HostileTextsStayLinear) {
  // Many ampersands with no semicolon, and one long unterminated reference:
  // each is a single pass (a rescan from every ampersand would take minutes).
  const std::string ampersands(1 << 20, '&');
  EXPECT_EQ(unescape_avm1(ampersands), ampersands);
  EXPECT_EQ(unescape_e4x(ampersands), ampersands);

  std::string pairs;
  for (int i = 0; i < (1 << 19); ++i) pairs += "&x";
  EXPECT_EQ(unescape_avm1(pairs), pairs);
  EXPECT_EQ(unescape_e4x(pairs), pairs);

  // With the semicolon added this is a complete reference of 1,048,576 digits, so its value must
  // be found out of range without overflowing.
  const std::string unterminated = "&#" + std::string(1 << 20, '9');
  EXPECT_EQ(unescape_e4x(unterminated + ";"), unterminated + ";");
}

TEST(XmlNames, PrefixAndQualifiedNames) {
  EXPECT_EQ(name_prefix("xlink:href"), "xlink");
  EXPECT_EQ(name_prefix("href"), std::nullopt);
  // A leading colon gives an empty prefix, which differs from nullopt for no colon.
  EXPECT_EQ(name_prefix(":x"), "");

  EXPECT_EQ(split_qualified_name("xlink:href"), (QualifiedName{"href", "xlink"}));
  EXPECT_EQ(split_qualified_name("href"), (QualifiedName{"href", std::nullopt}));
  // Only the first colon splits; later ones stay in the local part, which is the first field of
  // QualifiedName.
  EXPECT_EQ(split_qualified_name("a:b:c"), (QualifiedName{"b:c", "a"}));
}

}  // namespace
}  // namespace kestrune::xml
