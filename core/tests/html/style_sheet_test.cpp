/*
 * Checks the CSS parser, the style store and the mapping of font family names. Parser tests turn
 * the result into plain nested maps and compare them with literals, or look at the kind of error.
 * The store is garbage collected, so its tests keep it in an arena root and reach it through
 * mutate calls. The font family cases are a table of lists and their mapped forms.
 */
#include "core/html/style_sheet.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/testing/fatal.hpp"
#include "span_summary.hpp"

namespace kestrune::html {
namespace {

using testing::w;

// The rules as ordered text maps, for comparison.
using Flat = std::map<std::string, std::map<std::string, std::string>>;

// The entry is made before its properties are copied, so a rule with an empty body such as "p{}"
// still shows up, with an empty map.
Flat flat(const CssRules& rules) {
  Flat out;
  for (const auto& [selector, properties] : rules) {
    auto& entry = out[selector.display()];
    for (const auto& [name, value] : *properties) entry[name.display()] = value.display();
  }
  return out;
}

// Drops the error on failure; tests that look at the kind of error call parse_css directly.
std::optional<Flat> parse(std::string_view css) {
  auto rules = StyleSheet::parse_css(w(css));
  if (!rules) return std::nullopt;
  return flat(*rules);
}

TEST(ParseCss, Examples) {
  struct Case {
    std::string_view css;
    Flat expected;
  };
  // A value runs up to ";", "}" or a line break, and blanks before a closing brace stay in it:
  // "12px }" gives "12px ", but "12px\n}" gives "12px". A later rule for the same selector
  // replaces the earlier one as a whole, so the second "p" loses its color. Comments are skipped
  // around selectors but kept inside property names. Input may end inside a block if no
  // declaration is open, as after "red;" or "p{".
  const Case cases[] = {
      {"p { color: #FF0000; font-size: 12px }", {{"p", {{"color", "#FF0000"}, {"font-size", "12px "}}}}},
      {"p { font-size: 12px\n}", {{"p", {{"font-size", "12px"}}}}},
      {"", {}},
      {" \n/* only a comment */\t", {}},
      {"/* unterminated", {}},
      {"h1, .note{margin-left:4}", {{"h1", {{"margin-left", "4"}}}, {".note", {{"margin-left", "4"}}}}},
      {"{color:red}", {{"", {{"color", "red"}}}}},
      {"p{color:red} p{font-size:9}", {{"p", {{"font-size", "9"}}}}},
      {"p{color:red;color:blue}", {{"p", {{"color", "blue"}}}}},
      {"a{background:url(x:y)\nfont-weight:bold}", {{"a", {{"background", "url(x:y)"}, {"font-weight", "bold"}}}}},
      {"/* comment */ p /* c */ {color:red;", {{"p", {{"color", "red"}}}}},
      {"p{color : red}", {{"p", {{"color ", "red"}}}}},
      {"p{color/*x*/ :red}", {{"p", {{"color/*x*/ ", "red"}}}}},
      {"P{a:1} p{a:2}", {{"P", {{"a", "1"}}}, {"p", {{"a", "2"}}}}},
      // A ":" value without a later line break is read up to ";" or "}".
      {"a{b:c:d;e:f}", {{"a", {{"b", "c:d"}, {"e", "f"}}}}},
      {"a{b:1:2;c:3:4}", {{"a", {{"b", "1:2"}, {"c", "3:4"}}}}},
      {"a{b:c:d\ne:f:g\rh:i}", {{"a", {{"b", "c:d"}, {"e", "f:g"}, {"h", "i"}}}}},
      // The line after a ":" value runs past ";" and "}".
      {"a{b:1:2;}c{d:3}\n", {{"a", {{"b", "1:2;}c{d:3}"}}}}},
      {"p{}", {{"p", {}}}},
      {"p{", {{"p", {}}}},
  };
  for (const Case& c : cases) {
    const auto result = parse(c.css);
    ASSERT_TRUE(result) << c.css;
    EXPECT_EQ(*result, c.expected) << c.css;
  }
}

TEST(ParseCss, Failures) {
  struct Case {
    std::string_view css;
    CssParseErrorKind kind;
  };
  // The missing semicolon makes "p{color:red" fail where Examples accepts "{color:red;". A blank
  // after a property name is allowed if the colon comes next, as in "color : red"; with "color
  // red" another character follows, which is the error.
  const Case cases[] = {
      {"h1 b {color:red}", CssParseErrorKind::UnexpectedCharAfterSelector},
      {"p", CssParseErrorKind::EndOfInputAfterSelector},
      {"p,", CssParseErrorKind::EndOfInputAfterSelector},
      {"p{color:", CssParseErrorKind::EndOfInputInsideDeclaration},
      {"p{color:red", CssParseErrorKind::EndOfInputInsideDeclaration},
      {"p{color", CssParseErrorKind::EndOfInputInsideDeclaration},
      {"p{color red}", CssParseErrorKind::WhitespaceAfterPropertyName},
      {"p{a:b:c", CssParseErrorKind::EndOfInputInsideDeclaration},
  };
  for (const Case& c : cases) {
    const auto result = StyleSheet::parse_css(w(c.css));
    ASSERT_FALSE(result) << c.css;
    EXPECT_EQ(result.error().kind, c.kind) << c.css;
    EXPECT_FALSE(result.error().message().empty());
  }
}

TEST(ParseCss, SelectorsOfARuleShareItsProperties) {
  const auto rules = StyleSheet::parse_css(w("a, b ,c{x:1;y:2}"));
  ASSERT_TRUE(rules);
  // Three keys without blanks: the spaces around the commas belong to no selector.
  ASSERT_EQ(rules->size(), 3u);
  EXPECT_EQ(rules->at(w("a")), rules->at(w("c")));
  EXPECT_EQ(rules->at(w("b"))->size(), 2u);
}

TEST(ParseCss, WideText) {
  // Goes to parse_css directly because the parse helper takes Latin-1 text, which cannot hold
  // these characters.
  const wstr::WString css = testing::utf8(".\u65E5{font-family:\u20AC}");
  const auto result = StyleSheet::parse_css(css);
  ASSERT_TRUE(result);
  EXPECT_EQ(flat(*result), (Flat{{".\u65E5", {{"font-family", "\u20AC"}}}}));
}

// The arena's root. The collector finds the sheet through trace, so another managed member would
// have to be traced here too.
struct Root {
  StyleSheet sheet;
  void trace(gc::Tracer& t) const { t.trace(sheet); }
};

TEST(StyleSheet, GetSetRemove) {
  gc::Arena<Root> arena([](gc::Mutation& mc) { return Root{StyleSheet::create(mc)}; });
  arena.mutate([](gc::Mutation& mc, Root& root) {
    EXPECT_FALSE(root.sheet.get_style(w("p")));
    TextFormat bold;
    bold.bold = true;
    root.sheet.set_style(mc, w("p").to_owned(), bold);
    TextFormat italic;
    italic.italic = true;
    // The second call replaces the whole format and does not merge into it: the value read back
    // equals italic alone, with no bold left. It is looked up through a slice of a wide string,
    // which must find the key stored from narrow text.
    root.sheet.set_style(mc, w("p").to_owned(), italic);
    // Narrow and wide forms of one name are one key; case counts.
    const auto got = root.sheet.get_style(testing::utf8("p\u20AC").as_wstr().slice_to(1));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, italic);
    EXPECT_FALSE(root.sheet.get_style(w("P")));
    // Removing a name that is not there is allowed and leaves "p" in place.
    root.sheet.remove_style(mc, w("P"));
    EXPECT_TRUE(root.sheet.get_style(w("p")));
    root.sheet.remove_style(mc, w("p"));
    EXPECT_FALSE(root.sheet.get_style(w("p")));
  });
  // Runs between two mutate calls. The sheet has to survive a full collection and still take a new
  // style afterwards.
  arena.collect_all();
  arena.mutate([](gc::Mutation& mc, Root& root) {
    root.sheet.set_style(mc, w("a").to_owned(), TextFormat{});
    EXPECT_TRUE(root.sheet.get_style(w("a")));
  });
}

TEST(StyleSheetDeathTest, SecondBorrowWhileWritingIsFatal) {
  gc::Arena<Root> arena([](gc::Mutation& mc) { return Root{StyleSheet::create(mc)}; });
  arena.mutate([](gc::Mutation& mc, Root& root) {
    // The borrow has to stay in a named variable; as a temporary it would end with this statement
    // and the write below would meet no conflict.
    auto held = root.sheet.cell().borrow();
    OSTREL_EXPECT_FATAL(root.sheet.set_style(mc, w("p").to_owned(), TextFormat{}), "already borrowed");
  });
}

TEST(FontFamily, GenericNamesMapToTheDeviceFonts) {
  // A list is split at commas, leading blanks are dropped and empty parts vanish, so ", ,," gives
  // an empty string. The generic names turn into device font names and the rest pass through
  // unchanged. "serif " keeps its trailing blank and therefore matches no generic name.
  const struct {
    std::string_view list;
    std::string_view mapped;
  } cases[] = {
      {"serif, sans-serif", "_serif,_sans"},
      {"Arial,  mono,monospace", "Arial,_typewriter,_typewriter"},
      // Only leading blanks go, and the names are compared exactly.
      {"serif ", "serif "},
      {"Serif", "Serif"},
      {", ,,", ""},
      {"", ""},
      {"\xE6\x98\x8E\xE6\x9C\x9D, serif", "\xE6\x98\x8E\xE6\x9C\x9D,_serif"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(style_sheet::map_font_family(wstr::WString::from_utf8_parts(c.list)).as_wstr().to_utf8_lossy().view(),
              c.mapped)
        << c.list;
  }
}

}  // namespace
}  // namespace kestrune::html
