// The date-string reader: every token shape, the strings it refuses, and
// input of megabytes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/avm2/date/date_time.hpp"
#include "core/avm2/date/format.hpp"
#include "core/avm2/date/parse.hpp"

namespace kestrune::avm2::date {
namespace parse_test {

constexpr std::int32_t kPlusOne = 3600;

std::optional<double> read(const std::string& text, std::int32_t offset = kPlusOne) {
  return parse(wstr::WStr::from_latin1(text), offset);
}

double local(std::int64_t y, int m, int d, int h = 0, int mi = 0, int s = 0, std::int32_t offset = kPlusOne) {
  return static_cast<double>(((days_from_civil(y, m, d) * 86'400 + h * 3600 + mi * 60 + s) - offset) * 1000);
}

TEST(Avm2DateParse, ReadsOrRefusesEachShape) {
  const double jan5 = local(2009, 1, 5);
  struct Case {
    std::string text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"Mon Jan 5 15:03:07 GMT+0100 2009", local(2009, 1, 5, 14, 3, 7, 0)},
      {"Mon Jan 5 14:03:07 2009 UTC", local(2009, 1, 5, 14, 3, 7, 0)},
      {"Mon Jan 5 2009", jan5},
      {"Mon Jan 5 2009 15:03:07 PM", std::nullopt},
      {"01/05/2009", jan5},
      {"2009/01/05", jan5},
      {"Jan/05/2009", jan5},
      {"1/5/2009", std::nullopt},
      {"00/05/2009", std::nullopt},
      {"13/01/2009", local(2010, 1, 1)},
      {"Foo/05/2009", std::nullopt},
      {"01/05/2009 Jan/05/2009", std::nullopt},  // a second date
      {"12:30", std::nullopt},
      {"Jan 5 2009 24:00:00", local(2009, 1, 6)},
      {"Jan 5 2009 1:00:00", std::nullopt},
      {"Jan 5 2009 01:00:00 02:00:00", std::nullopt},  // a second time
      {"5 Jan 99", local(1999, 1, 5)},
      {"5 Jan 69", std::nullopt},
      {"5 Jan 100", local(100, 1, 5)},
      {"5 Jan 70", local(1970, 1, 5)},
      {"Jan 5", std::nullopt},
      {"Feb 5 2009 Jan", jan5},  // the last month name wins
      {"January 5 2009", std::nullopt},
      {"jan 5 2009", std::nullopt},
      {"Jan 5, 2009", std::nullopt},
      {"Jan 5 2009 EST", std::nullopt},
      {"Jan 5 2009 -1", std::nullopt},
      {"Jan +5 +2009", jan5},
      {"Jan 5 2009 GMT", local(2009, 1, 5, 0, 0, 0, 0)},
      {"Jan 5 2009 GMT+2359", local(2009, 1, 5, 0, 0, 0, 86'340)},
      {"Jan 5 2009 UTC-0500", local(2009, 1, 5, 0, 0, 0, -18'000)},
      {"Jan 5 2009 GMT+2400", std::nullopt},
      {"Jan 5 2009 GMT+01:00", std::nullopt},
      {"Jan 5 2009 GMTX0100", std::nullopt},
      {"Jan 5 2009 GMT UTC", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"\tJan\n5\r\n2009  ", jan5},
      {"null", std::nullopt},
      // The largest number is a year far outside the range; one more is no number.
      {"Jan 5 4294967295", std::nullopt},
      {"Jan 5 4294967296", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text), c.value) << "'" << c.text << "'";
}

TEST(Avm2DateParse, WideTextUsesTheSameRules) {
  const std::u16string text = u"Mon\u3000Jan 5 2009";  // U+3000 separates nothing
  EXPECT_EQ(parse(wstr::WStr::from_wide(text), kPlusOne), std::nullopt);
  const std::u16string plain = u"Jan 5 2009 \u0661";  // an Arabic-Indic digit is no digit
  EXPECT_EQ(parse(wstr::WStr::from_wide(plain), kPlusOne), std::nullopt);
  EXPECT_EQ(parse(wstr::WStr::from_wide(std::u16string(u"Jan 5 2009")), kPlusOne), local(2009, 1, 5));
}

// The strings of toString and toUTCString read back to the instant, without
// its milliseconds, from year 100 on; toLocaleString's do not.
TEST(Avm2DateParse, TheDateFormsReadBack) {
  for (const std::int32_t offset : {kPlusOne, -5 * 3600, 0}) {
    for (const double ms : {1'231'164'187'250.0, -58'979'923'200'000.0, 1e15, 3.0e14 + 999, -1.0}) {
      const DateTime when = *from_time_value(ms);
      const double whole = std::floor(ms / 1000) * 1000;
      EXPECT_EQ(read(format(Form::String, when, offset), offset), whole) << format(Form::String, when, offset);
      EXPECT_EQ(read(format(Form::UtcString, when, offset), offset), whole) << format(Form::UtcString, when, offset);
      EXPECT_EQ(read(format(Form::LocaleString, when, offset), offset), std::nullopt);
    }
  }
}

TEST(Avm2DateParse, MegabytesOfInputAreReadOnce) {
  // A digit run of four million units is no number, found without growing.
  EXPECT_EQ(read("Jan 5 " + std::string(4'000'000, '9')), std::nullopt);
  // Separators are skipped in one pass.
  EXPECT_EQ(read(std::string(4'000'000, ' ') + "Jan 5 2009" + std::string(4'000'000, '\t')), local(2009, 1, 5));
  // So are many tokens, until the first one that cannot be read.
  std::string many;
  for (int i = 0; i < 500'000; ++i) many += "Mon ";
  EXPECT_EQ(read(many + "Jan 5 2009"), local(2009, 1, 5));
  EXPECT_EQ(read(many + "x Jan 5 2009"), std::nullopt);
}

}  // namespace
}  // namespace kestrune::avm2::date
