// The six string forms, to the character.
#include <gtest/gtest.h>

#include <string>

#include "core/avm2/date/format.hpp"

namespace kestrune::avm2::date {
namespace format_test {

// Formats fixed time values and compares the whole text, so spacing, padding and field order all
// count. Each check builds a DateTime through at, then passes it to format with a form and a zone
// offset in seconds. The offset shifts the printed fields in every form but the UTC one, which
// prints the same text for any zone.
constexpr std::int32_t kPlusOne = 3600;

DateTime at(double ms) { return *from_time_value(ms); }

TEST(Avm2DateFormat, TheSixFormsOfOneInstant) {
  const DateTime when = at(1'231'164'187'250.0);  // 5 January 2009 14:03:07.250 UTC
  struct Case {
    Form form;
    const char* text;
  };
  const Case cases[] = {
      {Form::String, "Mon Jan 5 15:03:07 GMT+0100 2009"},
      {Form::DateString, "Mon Jan 5 2009"},
      {Form::TimeString, "15:03:07 GMT+0100"},
      {Form::LocaleString, "Mon Jan 5 2009 15:03:07 PM"},
      {Form::LocaleTimeString, "15:03:07 PM"},
      {Form::UtcString, "Mon Jan 5 14:03:07 2009 UTC"},
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.form, when, kPlusOne), c.text);
  EXPECT_EQ(format(Form::String, when, -5 * 3600), "Mon Jan 5 09:03:07 GMT-0500 2009");
  EXPECT_EQ(format(Form::UtcString, when, -5 * 3600), "Mon Jan 5 14:03:07 2009 UTC");
}

TEST(Avm2DateFormat, MarkersYearsAndOffsets) {
  // Added milliseconds step through the day: 309,000 is 5 min 9 s, and 43,200,000 is exactly 12 h,
  // where AM turns to PM. Hours stay on the 24-hour clock, so midnight prints 00.
  const double midnight = 1'231'113'600'000.0;  // 5 January 2009 00:00 UTC
  EXPECT_EQ(format(Form::LocaleTimeString, at(midnight + 309'000), 0), "00:05:09 AM");
  EXPECT_EQ(format(Form::LocaleTimeString, at(midnight + 43'199'000), 0), "11:59:59 AM");
  EXPECT_EQ(format(Form::LocaleTimeString, at(midnight + 43'200'000), 0), "12:00:00 PM");
  EXPECT_EQ(format(Form::LocaleString, at(midnight + 43'200'000), 0), "Mon Jan 5 2009 12:00:00 PM");

  struct Year {
    double ms;
    const char* date;
  };
  // Years are not padded, and a plus sign appears only from 10000 on.
  const Year years[] = {
      {-62'009'366'400'000.0, "Sat Jan 1 5"},    {327'403'382'400'000.0, "Mon Jan 1 +12345"},
      {-62'198'755'200'000.0, "Fri Jan 1 -1"},   {-62'167'219'200'000.0, "Sat Jan 1 0"},
      {253'370'764'800'000.0, "Fri Jan 1 9999"}, {253'402'300'800'000.0, "Sat Jan 1 +10000"},
  };
  for (const Year& y : years) EXPECT_EQ(format(Form::DateString, at(y.ms), 0), y.date) << y.ms;

  // Offsets print to the nearest whole minute, '+' for zero.
  struct Offset {
    std::int32_t seconds;
    const char* text;
  };
  // The clock moves by the exact seconds while the printed offset is rounded: 3630 s is 60.5 min,
  // shown as +0101 beside 01:00:30. At -29 s the offset rounds to zero and loses its minus sign,
  // yet the time is still 23:59:31.
  const Offset offsets[] = {{0, "00:00:00 GMT+0000"},     {-19'800, "18:30:00 GMT-0530"}, {3630, "01:00:30 GMT+0101"},
                            {29, "00:00:29 GMT+0000"},    {-29, "23:59:31 GMT+0000"},     {-31, "23:59:29 GMT-0001"},
                            {50'400, "14:00:00 GMT+1400"}};
  for (const Offset& o : offsets) EXPECT_EQ(format(Form::TimeString, at(midnight), o.seconds), o.text) << o.seconds;
}

}  // namespace
}  // namespace kestrune::avm2::date
