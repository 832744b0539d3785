// The JSON reader: the tree it builds, its limits and its refusals.
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/json/reader.hpp"

namespace kestrune::avm2::json {
namespace {

// For example, 2 levels give "[[]]". The innermost array is empty, so the depth equals the number
// of opening brackets.
std::string nested_arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(JsonReader, NumbersKeepTheirIntegerOrFloatForm) {
  // The spelling decides the form: whole numbers without a sign become unsigned, negative ones
  // signed, and a fraction or an exponent makes a float, so 1e2 is a double although its value is
  // whole.
  const auto doc = read("[1, -2, 2.5, 1e2, -0, 18446744073709551615, 18446744073709551616]");
  ASSERT_TRUE(doc) << doc.error().message;
  const auto& a = std::get<JsonArray>(doc->v);
  ASSERT_EQ(a.size(), 7u);
  EXPECT_EQ(std::get<std::uint64_t>(a[0].v), 1u);
  EXPECT_EQ(std::get<std::int64_t>(a[1].v), -2);
  EXPECT_EQ(std::get<double>(a[2].v), 2.5);
  EXPECT_EQ(std::get<double>(a[3].v), 100.0);
  // Only the value is compared here. Since -0.0 equals 0.0, this line does not tell whether the
  // sign was kept.
  EXPECT_EQ(*a[4].as_double(), 0.0);
  // This is 2^64 - 1, the largest unsigned 64-bit value; the next element is one greater and no
  // longer fits.
  EXPECT_EQ(std::get<std::uint64_t>(a[5].v), 18446744073709551615u);
  // Past the 64-bit integers the text is read as a float.
  EXPECT_EQ(std::get<double>(a[6].v), 18446744073709551616.0);
}

TEST(JsonReader, ARepeatedKeyKeepsItsFirstPlaceAndTakesTheLastValue) {
  const auto doc = read(R"({"a": 1, "b": 2, "a": 3})");
  ASSERT_TRUE(doc);
  const auto& o = std::get<JsonObject>(doc->v);
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o[0].first, "a");
  // The repeated "a" changes the value at place 0 and adds no member. as_double reads the integer
  // 3 as 3.0.
  EXPECT_EQ(*o[0].second.as_double(), 3.0);
  EXPECT_EQ(o[1].first, "b");
}

// Past the members a scan covers, keys are found through the hash index.
TEST(JsonReader, RepeatedKeysOfLargeObjectsAreFoundToo) {
  std::string text = "{";
  // Each member ends with a comma, including the twentieth, so the two repeated keys can be
  // appended directly.
  for (int i = 0; i < 20; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
  text += R"("k3": "again", "k19": "last"})";
  const auto doc = read(text);
  ASSERT_TRUE(doc);
  const auto& o = std::get<JsonObject>(doc->v);
  // Twenty-two members are written but only twenty remain. The repeats hit a member in the middle
  // and the last one, each at its original place.
  ASSERT_EQ(o.size(), 20u);
  EXPECT_EQ(std::get<std::string>(o[3].second.v), "again");
  EXPECT_EQ(std::get<std::string>(o[19].second.v), "last");
}

TEST(JsonReader, StringsAreUtf8WithTheirEscapesResolved) {
  const auto doc = read(R"(["a\"\\\/\b\f\n\r\t", "\u00e9\ud83d\ude00", "é"])");
  ASSERT_TRUE(doc);
  const auto& a = std::get<JsonArray>(doc->v);
  EXPECT_EQ(std::get<std::string>(a[0].v), "a\"\\/\b\f\n\r\t");
  EXPECT_EQ(std::get<std::string>(a[1].v), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(std::get<std::string>(a[2].v), "\xC3\xA9");
}

TEST(JsonReader, AHundredAndTwentySevenLevelsAreReadAndOneMoreIsRefused) {
  // The limit is inclusive: kMaxNesting levels pass, and one more fails although its brackets
  // balance.
  EXPECT_TRUE(read(nested_arrays(kMaxNesting)));
  EXPECT_FALSE(read(nested_arrays(kMaxNesting + 1)));
  EXPECT_FALSE(read(std::string(kMaxNesting + 1, '[') + "{}"));
}

// A million open brackets end at the nesting limit, without recursion.
TEST(JsonReader, HostileNestingIsRefusedCheaply) {
  EXPECT_FALSE(read(nested_arrays(1'000'000)));
  std::string objects;
  // Objects take the path through a key and a colon before they nest. None of them is closed, and
  // the reader has to return an error instead of exhausting the call stack.
  for (int i = 0; i < 1'000'000; ++i) objects += "{\"a\":";
  EXPECT_FALSE(read(objects));
}

TEST(JsonReader, RefusesWhatIsNotOneJsonValue) {
  // Several entries are close to valid text. 1e400 exceeds the range of a double, an unpaired
  // surrogate escape names no character, and a form feed is not JSON whitespace. The byte order
  // mark is a separate literal because its last hex escape would otherwise swallow the digit 1.
  for (const char* text : {"",
                           " ",
                           "1 2",
                           "[1,]",
                           "{\"a\" 1}",
                           "tru",
                           "nul",
                           "[1",
                           "\"abc",
                           "'a'",
                           "01",
                           "1.",
                           "+1",
                           "NaN",
                           "Infinity",
                           "1e400",
                           "-1e400",
                           "\"\\ud800\"",
                           "\"\\udc00\"",
                           "\"\\ud800x\"",
                           "\"a\x01\"",
                           "\"tab\there\"",
                           "[1]\f",
                           "\xEF\xBB\xBF"
                           "1",
                           "/* c */ 1",
                           "{\"a\":1}}"}) {
    EXPECT_FALSE(read(text)) << text;
  }
}

TEST(JsonReader, AcceptsTheFourWhitespaceCharactersAroundTheValue) {
  // All four characters stand on both sides, so skipping has to work before the value and again
  // before the end check.
  const auto doc = read(" \t\r\n true \t\r\n");
  ASSERT_TRUE(doc);
  EXPECT_EQ(std::get<bool>(doc->v), true);
}

}  // namespace
}  // namespace kestrune::avm2::json
