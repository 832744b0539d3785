// The JSON writer: number and string text, the indented form, and the
// budget that bounds a document's text.
#include <gtest/gtest.h>

#include "core/avm2/json/writer.hpp"

namespace kestrune::avm2::json {
namespace {

// Lossy conversion replaces unpaired surrogates, so a test about surrogates has to compare the
// UTF-16 units instead.
std::string utf8(const wstr::WString& s) { return s.as_wstr().to_utf8_lossy().into_string(); }

TEST(JsonWriter, FloatTextIsTheShortestFormLaidOutByItsExponent) {
  // The neighbouring values mark where the layout changes. 1e15 is written out in full, while 1e16
  // takes an exponent; at the small end 0.00001 is written out and 0.000001 becomes 1e-6. Whole
  // values written out keep a ".0", which marks them as floats, and positive exponents carry a
  // plus sign.
  const std::pair<double, const char*> cases[] = {{0.0, "0.0"},
                                                  {-0.0, "-0.0"},
                                                  {1.5, "1.5"},
                                                  {-1.5, "-1.5"},
                                                  {268435456.0, "268435456.0"},
                                                  {300000000.0, "300000000.0"},
                                                  {1e15, "1000000000000000.0"},
                                                  {1e16, "1e+16"},
                                                  {1e21, "1e+21"},
                                                  {123.45, "123.45"},
                                                  {0.00001, "0.00001"},
                                                  {0.000015, "0.000015"},
                                                  {0.000001, "1e-6"},
                                                  {1.5e-7, "1.5e-7"},
                                                  {0.1, "0.1"},
                                                  {1.7976931348623157e308, "1.7976931348623157e+308"},
                                                  {5e-324, "5e-324"},
                                                  {123456789012345680.0, "1.2345678901234568e+17"},
                                                  {-2.5e-10, "-2.5e-10"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(float_text(value), text) << value;
}

TEST(JsonWriter, StringsEscapeQuotesBackslashesAndControlCharacters) {
  WriterBudget budget;
  const wstr::WString none;
  Writer w(none, budget);
  wstr::WString s;
  for (char32_t c : {U'"', U'\\', U'\n', U'\x01', U'\b', U'\f', U'\r', U'\t', U'\x1f', U'/', U'é', U'\u20ac'})
    s.push_char(c);
  w.string(s);
  EXPECT_EQ(utf8(w.take()), "\"\\\"\\\\\\n\\u0001\\b\\f\\r\\t\\u001f/é€\"");
}

TEST(JsonWriter, UnpairedSurrogatesBecomeTheReplacementCharacter) {
  WriterBudget budget;
  const wstr::WString none;
  Writer w(none, budget);
  wstr::WString s;
  // The units cover a high surrogate before a letter, a low one alone, a proper pair, and a high
  // one at the end, where no next unit exists to look at.
  for (std::uint16_t u : {0xD800, 0x61, 0xDC00, 0xD83D, 0xDE00, 0xD800}) s.push_unit(u);
  w.string(s);
  const wstr::WString out = w.take();
  // The pair D83D DE00 stays as two units, while each unpaired one is replaced by a single FFFD.
  // With the two quotes that makes eight units from six.
  const std::uint16_t expected[] = {'"', 0xFFFD, 'a', 0xFFFD, 0xD83D, 0xDE00, 0xFFFD, '"'};
  ASSERT_EQ(out.len(), std::size(expected));
  for (std::uint32_t i = 0; i < out.len(); ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

// The caller gives only structure and values; commas, colons and line breaks come from the writer.
// Each key must be followed by exactly one value. The empty array and object are there because
// they are laid out differently from filled ones.
void write_sample(Writer& w) {
  w.begin_object();
  w.key(wstr::WStr::from_latin1("a"));
  w.begin_array();
  w.integer(1);
  w.begin_array();
  w.end_array();
  w.begin_object();
  w.end_object();
  w.end_array();
  w.key(wstr::WStr::from_latin1("b"));
  w.boolean(true);
  w.end_object();
}

TEST(JsonWriter, CompactAndIndentedForms) {
  WriterBudget budget;
  const wstr::WString none;
  Writer compact(none, budget);
  write_sample(compact);
  EXPECT_EQ(utf8(compact.take()), R"({"a":[1,[],{}],"b":true})");
  wstr::WString tab;
  tab.push_byte('\t');
  // Both writers are given the same budget object, whose default limit leaves room for the two
  // texts.
  Writer indented(tab, budget);
  write_sample(indented);
  // Indenting also adds a space after each colon. Empty containers stay closed on one line,
  // without a break between their brackets.
  EXPECT_EQ(utf8(indented.take()), "{\n\t\"a\": [\n\t\t1,\n\t\t[],\n\t\t{}\n\t],\n\t\"b\": true\n}");
}

// A fragment is written at its place's level and joined in afterwards.
TEST(JsonWriter, FragmentsSitAtTheLevelOfTheirPlace) {
  WriterBudget budget;
  wstr::WString two;
  two.push_byte(' ');
  two.push_byte(' ');
  Writer w(two, budget);
  w.begin_object();
  // The fragment is taken inside the open object, so it starts at level 1: its null is indented by
  // two levels, four spaces, and its closing bracket by one.
  Writer part = w.fragment();
  part.begin_array();
  part.null();
  part.end_array();
  w.key(wstr::WStr::from_latin1("k"));
  // The fragment's text already has its indentation and is joined in as it is, as the value of the
  // key just written.
  w.raw(part.take());
  w.end_object();
  EXPECT_EQ(utf8(w.take()), "{\n  \"k\": [\n    null\n  ]\n}");
}

TEST(JsonWriter, TheBudgetStopsTheTextAtItsLimit) {
  WriterBudget budget{.limit = 10};
  const wstr::WString none;
  Writer w(none, budget);
  w.begin_array();
  // The bracket and the quoted word take 1 + 6 = 7 of the 10 units. The next string needs a comma
  // and 6 more, which would make 14, so it overflows.
  w.string(wstr::WStr::from_latin1("abcd"));
  EXPECT_FALSE(w.overflowed());
  w.string(wstr::WStr::from_latin1("efgh"));
  EXPECT_TRUE(w.overflowed());
  // Text taken after an overflow may be cut short, so a caller has to look at overflowed before
  // using it; its length still keeps to the limit.
  EXPECT_LE(w.take().len(), 10u);
  // A text exactly at the limit fits.
  WriterBudget exact{.limit = 6};
  Writer x(none, exact);
  // Four letters and two quotes make exactly 6. Only going past the limit counts as overflow.
  x.string(wstr::WStr::from_latin1("abcd"));
  EXPECT_FALSE(x.overflowed());
}

}  // namespace
}  // namespace kestrune::avm2::json
