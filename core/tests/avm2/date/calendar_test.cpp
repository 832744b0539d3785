// The calendar arithmetic under the Date class: time values and their fields
// in a zone, the field composition with its carries and limits, and the ends
// of the representable range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/avm2/date/date_time.hpp"

namespace kestrune::avm2::date {
namespace {

constexpr std::int32_t kPlusOne = 3600;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int64_t kFirstMs = -8'334'601'315'200'000;
constexpr std::int64_t kLastMs = 8'210'266'876'799'999;

// A local wall-clock time in a zone as a time value.
std::int64_t local_ms(std::int64_t y, int month, int d, int h, int mi, int s, int ms, std::int32_t offset) {
  return ((days_from_civil(y, month, d) * 86'400 + h * 3600 + mi * 60 + s) - offset) * 1000 + ms;
}

TEST(Avm2DateCalendar, KnownDaysAndTheirFields) {
  EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
  EXPECT_EQ(days_from_civil(2000, 1, 1) * 86'400'000, 946'684'800'000);
  EXPECT_EQ(days_from_civil(2000, 3, 1) - days_from_civil(2000, 2, 28), 2);  // 2000 is a leap year
  EXPECT_EQ(days_from_civil(1900, 3, 1) - days_from_civil(1900, 2, 28), 1);  // 1900 is not

  const DateTime epoch = *DateTime::from_ms(0);
  EXPECT_EQ(epoch.fields(0).weekday, 4);  // a Thursday

  // 23:30 UTC on 31 December 1999 is already 2000 at +01:00.
  const DateTime eve = *DateTime::from_ms(local_ms(1999, 12, 31, 23, 30, 0, 0, 0));
  EXPECT_EQ(eve.fields(kPlusOne), (Fields{2000, 0, 1, 6, 0, 30, 0, 0}));
  EXPECT_EQ(eve.fields(0).year, 1999);
  // At -05:00 the same instant is still 18:30 on the 31st.
  EXPECT_EQ(eve.fields(-5 * 3600), (Fields{1999, 11, 31, 5, 18, 30, 0, 0}));

  // -1 ms is the last millisecond of 1969.
  EXPECT_EQ(DateTime::from_ms(-1)->fields(0), (Fields{1969, 11, 31, 3, 23, 59, 59, 999}));
}

TEST(Avm2DateCalendar, TimeValuesTruncateTowardZeroAndStopAtTheRange) {
  struct Case {
    double value;
    std::optional<std::int64_t> ms;
  };
  const Case cases[] = {
      {1.9, 1},
      {-1.9, -1},
      {0.0, 0},
      {static_cast<double>(kFirstMs), kFirstMs},
      {static_cast<double>(kLastMs), kLastMs},
      {static_cast<double>(kLastMs + 1), std::nullopt},
      {8.3e15, std::nullopt},
      {-8.4e15, std::nullopt},
      {1e18, std::nullopt},
      {1e300, std::nullopt},
      {-1e300, std::nullopt},
      {kInf, std::nullopt},
      {-kInf, std::nullopt},
      {kNaN, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto d = from_time_value(c.value);
    EXPECT_EQ(d.has_value(), c.ms.has_value()) << c.value;
    if (d && c.ms) {
      EXPECT_EQ(d->time_ms(), *c.ms) << c.value;
    }
  }
  // The integer ends, exactly.
  // The first time value is the last day of the year before the first year.
  const Fields first = DateTime::from_ms(kFirstMs).value().fields(0);
  EXPECT_EQ(first.year, -262'144);
  EXPECT_EQ(first.month, 11);
  EXPECT_EQ(first.day, 31);
  const Fields last = DateTime::from_ms(kLastMs).value().fields(0);
  EXPECT_EQ(last, (Fields{262'142, 11, 31, last.weekday, 23, 59, 59, 999}));
  EXPECT_FALSE(DateTime::from_ms(kFirstMs - 1));
  EXPECT_FALSE(DateTime::from_ms(kLastMs + 1));
  EXPECT_FALSE(DateTime::from_ms(std::numeric_limits<std::int64_t>::min()));
  EXPECT_FALSE(DateTime::from_ms(std::numeric_limits<std::int64_t>::max()));
  EXPECT_EQ(truncate_saturating(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(truncate_saturating(-1e300), std::numeric_limits<std::int64_t>::min());
}

// The setters of a date of 15 March 2000 00:00 at +01:00 as field changes.
TEST(Avm2DateCalendar, FieldCompositionCarriesOverflowingFields) {
  const DateTime base = *DateTime::from_ms(local_ms(2000, 3, 15, 0, 0, 0, 0, kPlusOne));
  struct Case {
    std::string what;
    DateFieldChanges changes;
    std::optional<std::int64_t> ms;
  };
  const auto set = [](Field f, double v, std::optional<std::pair<Field, double>> second = std::nullopt) {
    DateFieldChanges c;
    c[f] = v;
    if (second) c[second->first] = second->second;
    return c;
  };
  const Case cases[] = {
      {"setMonth 12", set(Field::Month, 12), local_ms(2001, 1, 15, 0, 0, 0, 0, kPlusOne)},
      {"setMonth -1", set(Field::Month, -1), local_ms(1999, 12, 15, 0, 0, 0, 0, kPlusOne)},
      {"setMonth -13", set(Field::Month, -13), local_ms(1998, 12, 15, 0, 0, 0, 0, kPlusOne)},
      {"setDate 0", set(Field::Day, 0), local_ms(2000, 2, 29, 0, 0, 0, 0, kPlusOne)},
      {"setDate 32", set(Field::Day, 32), local_ms(2000, 4, 1, 0, 0, 0, 0, kPlusOne)},
      {"setHours 25", set(Field::Hours, 25), local_ms(2000, 3, 16, 1, 0, 0, 0, kPlusOne)},
      {"setMilliseconds -1", set(Field::Milliseconds, -1), local_ms(2000, 3, 14, 23, 59, 59, 999, kPlusOne)},
      {"setMinutes 1.9", set(Field::Minutes, 1.9), local_ms(2000, 3, 15, 0, 1, 0, 0, kPlusOne)},
      {"setMinutes -1.9", set(Field::Minutes, -1.9), local_ms(2000, 3, 14, 23, 59, 0, 0, kPlusOne)},
      {"setFullYear 12345, 0", set(Field::Year, 12'345, std::pair{Field::Month, 0.0}),
       local_ms(12'345, 1, 15, 0, 0, 0, 0, kPlusOne)},
      // Each part within the span limit, their sum over it.
      {"setHours 2e12, 1e14", set(Field::Hours, 2e12, std::pair{Field::Minutes, 1e14}), std::nullopt},
      // Huge parts that cancel: both within the limit, so the date is valid.
      {"setMinutes 1.5e14 with hours -2.5e12", set(Field::Minutes, 1.5e14, std::pair{Field::Hours, -2.5e12}),
       local_ms(2000, 3, 15, 0, 0, 0, 0, kPlusOne)},
      // One part past the limit, even though the sum would come back.
      {"setMinutes 1.6e14 with hours -2.6e12", set(Field::Minutes, 1.6e14, std::pair{Field::Hours, -2.6e12}),
       std::nullopt},
      {"setSeconds past the limit", set(Field::Seconds, 9'223'372'036'854'776.0), std::nullopt},
      {"setHours NaN", set(Field::Hours, kNaN), std::nullopt},
      {"setDate Infinity", set(Field::Day, kInf), std::nullopt},
      {"setFullYear 1e300", set(Field::Year, 1e300), std::nullopt},
      {"setFullYear -1e300", set(Field::Year, -1e300), std::nullopt},
      {"setFullYear past the range", set(Field::Year, 262'143), std::nullopt},
      {"setFullYear beyond 32 bits", set(Field::Year, 4'294'969'296.0), std::nullopt},
      {"setMonth 1e300", set(Field::Month, 1e300), std::nullopt},
      {"setMonth -1e300", set(Field::Month, -1e300), std::nullopt},
      // The year and the month's carry together overflow 64 bits.
      {"setFullYear 9e18 and month 1e300", set(Field::Year, 9e18, std::pair{Field::Month, 1e300}), std::nullopt},
      {"setFullYear -9e18 and month -1e300", set(Field::Year, -9e18, std::pair{Field::Month, -1e300}), std::nullopt},
      // (day - 1) x 86,400 on the saturated ends.
      {"setDate -1e300", set(Field::Day, -1e300), std::nullopt},
      {"setDate 1e300", set(Field::Day, 1e300), std::nullopt},
      {"setMilliseconds -1e300", set(Field::Milliseconds, -1e300), std::nullopt},
      {"setMilliseconds 1e300", set(Field::Milliseconds, 1e300), std::nullopt},
      {"setHours -1e300", set(Field::Hours, -1e300), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto d = set_local_fields(c.changes, base, kPlusOne);
    EXPECT_EQ(d.has_value(), c.ms.has_value()) << c.what;
    if (d && c.ms) {
      EXPECT_EQ(d->time_ms(), *c.ms) << c.what;
    }
  }
  // No change keeps the date, to the millisecond.
  EXPECT_EQ(set_local_fields(DateFieldChanges{}, base, kPlusOne), base);
}

// The clock's own fraction is kept by the date of "now" alone: readers see
// whole milliseconds, and a composition keeps only those.
TEST(Avm2DateCalendar, TheClocksFractionIsReadAsWholeMilliseconds) {
  const DateTime now = DateTime::from_nanos(1'231'164'187'250'999'999).value();
  EXPECT_EQ(now.nanos(), 250'999'999);
  EXPECT_EQ(now.time_ms(), 1'231'164'187'250);
  EXPECT_EQ(now.fields(0).milliseconds, 250);
  DateFieldChanges seconds;
  seconds[Field::Seconds] = 8;
  const DateTime set = set_local_fields(seconds, now, kPlusOne).value();
  EXPECT_EQ(set.nanos(), 250'000'000);
  EXPECT_EQ(set.time_ms(), 1'231'164'188'250);
  // Before 1970 the fraction still counts up from the whole second below.
  EXPECT_EQ(DateTime::from_nanos(-1).value().time_ms(), -1);
  EXPECT_EQ(DateTime::from_nanos(-1).value().fields(0).milliseconds, 999);
}

TEST(Avm2DateCalendar, UtcCompositionFromTheStartOfYearZero) {
  const DateTime year_zero = *DateTime::start_of_year(0, 0);
  const auto utc = [&](double y, double m, double d = 1, double h = 0) {
    DateFieldChanges c;
    c[Field::Year] = y, c[Field::Month] = m, c[Field::Day] = d, c[Field::Hours] = h;
    c[Field::Minutes] = 0, c[Field::Seconds] = 0, c[Field::Milliseconds] = 0;
    const auto r = set_utc_fields(c, year_zero);
    return r ? std::optional<std::int64_t>(r->time_ms()) : std::nullopt;
  };
  EXPECT_EQ(utc(2000, 0), 946'684'800'000);
  EXPECT_EQ(utc(1970, 0), 0);
  EXPECT_EQ(utc(2000, 0, 1, 24), 946'684'800'000 + 86'400'000);  // 2 January
  EXPECT_EQ(utc(-262'143, 0), kFirstMs + 86'400'000);
  EXPECT_EQ(utc(-262'143, 0, 0), kFirstMs);
  EXPECT_EQ(utc(-262'143, 0, -1), std::nullopt);
  EXPECT_EQ(utc(-262'144, 11, 31), std::nullopt);  // no composition starts in that year
  EXPECT_EQ(utc(262'142, 11, 31, 23), kLastMs - 3'599'999);
  EXPECT_EQ(utc(262'142, 12), std::nullopt);  // January of the year past the range
  // A local base of year 0 at +01:00 is 23:00 UTC on 31 December of year -1.
  EXPECT_EQ(DateTime::start_of_year(0, kPlusOne)->fields(0).year, -1);
  EXPECT_EQ(DateTime::start_of_year(0, kPlusOne)->fields(kPlusOne), (Fields{0, 0, 1, 6, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace kestrune::avm2::date
