/*
 * Checks the AVM1 Date class: construction, getters, setters, text forms and the natives behind
 * them. The harness clock supplies the wall time and the local offset, and each test that depends
 * on either sets it before entering mutate, so results do not depend on the machine's zone. The
 * parameterized test repeats its checks in one zone east and one west of UTC. Most checks go
 * through method, which calls a script method and reduces its answer to a double.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>

#include "calls.hpp"

namespace kestrune::avm1 {
namespace date_test {

using namespace testing;

constexpr double kHour = 3600000;
constexpr double kDay = 86400000;

Value new_date(Activation& act, std::vector<Value> args) {
  return construct(act, global(act, "Date"), std::move(args));
}
// A value that is not a number becomes an odd finite number, so an undefined answer fails both the
// equality checks and the isnan checks instead of passing as NaN.
double number(Value v) { return v.is_number() ? v.as_number_unchecked() : -12345.678; }
double method(Activation& act, Value date, std::string_view name, std::vector<Value> args = {}) {
  return number(call_method(act, date, name, std::move(args)));
}

const Value kNaN(std::nan(""));

struct Zone {
  std::chrono::seconds offset;
  std::string_view shown;  // as toString writes it
};

class DateZones : public ::testing::TestWithParam<Zone> {};

TEST_P(DateZones, FieldsSettersAndText) {
  Harness h;
  h.clock.inner.set_local_offset(GetParam().offset);
  // The clock takes seconds while Date values count milliseconds.
  const double offset_ms = static_cast<double>(GetParam().offset.count()) * 1000;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    // The hour getter adds half a millisecond; the minutes do not.
    EXPECT_EQ(method(act, new_date(act, {Value(3599999.6)}), "getUTCHours"), 1);
    EXPECT_EQ(method(act, new_date(act, {Value(3599999.6)}), "getUTCMinutes"), 59);
    // 3599999.0 plus the half is 3599999.5, still short of the hour at 3600000.
    EXPECT_EQ(method(act, new_date(act, {Value(3599999.0)}), "getUTCHours"), 0);
    // The constructor keeps the fraction of a single time value, unlike setTime below.
    EXPECT_EQ(method(act, new_date(act, {Value(1.5)}), "getTime"), 1.5);

    struct SetTime {
      double in;
      double stored;
    };
    // setTime rounds down, not towards zero, so -1.5 is stored as -2. It returns the stored value,
    // not its argument.
    for (const SetTime c : {SetTime{1.5, 1}, SetTime{-1.5, -2}}) {
      const Value d = new_date(act, {Value(0.0)});
      EXPECT_EQ(method(act, d, "setTime", {Value(c.in)}), c.stored);
      EXPECT_EQ(method(act, d, "getTime"), c.stored);
    }
    // 8.64e15 ms, 100,000,000 days from the epoch, is the last valid time; one more millisecond
    // makes the date invalid. The sum is still exact in a double, being below 2^53.
    EXPECT_TRUE(std::isnan(method(act, new_date(act, {Value(0.0)}), "setTime", {Value(8.64e15 + 1)})));

    // Minutes are converted to integers: NaN is -2^31 minutes, about 4,083
    // years back, not an invalid date.
    const Value d2020 = new_date(act, {Value(2020), Value(5), Value(15)});
    const double before = method(act, d2020, "getTime");
    const double moved = method(act, d2020, "setMinutes", {kNaN});
    ASSERT_TRUE(std::isfinite(moved));
    // 2^31 minutes are about 1,491,308 days, or 4,083 mean Gregorian years, so a tolerance of one
    // year is ample.
    EXPECT_NEAR((before - moved) / (365.2425 * kDay), 4083, 1);
    // A missing argument also leaves a finite date for setMinutes, while the hour, second and day
    // setters turn it into NaN.
    EXPECT_TRUE(std::isfinite(method(act, new_date(act, {Value(0.0)}), "setMinutes")));
    for (std::string_view setter : {"setHours", "setSeconds"}) {
      EXPECT_TRUE(std::isnan(method(act, new_date(act, {Value(0.0)}), setter))) << setter;
      EXPECT_TRUE(std::isnan(method(act, new_date(act, {Value(0.0)}), setter, {kNaN}))) << setter;
    }
    EXPECT_TRUE(std::isnan(method(act, new_date(act, {Value(0.0)}), "setDate")));

    struct YearCase {
      std::string_view setter;
      double year;
      double full_year;
    };
    // setYear adds 1900 to years below 100, so 5 gives 1905 and 99 gives 1999, while 100 is taken
    // as it is. setFullYear makes no such change.
    for (const YearCase c : {YearCase{"setYear", 5, 1905}, YearCase{"setFullYear", 5, 5}, YearCase{"setYear", 100, 100},
                             YearCase{"setYear", 99, 1999}}) {
      const Value d = new_date(act, {Value(2000), Value(6), Value(1)});
      method(act, d, c.setter, {Value(c.year)});
      EXPECT_EQ(method(act, d, "getFullYear"), c.full_year) << c.setter << " " << c.year;
      // Starting from the first of July keeps the month check clear of leap days.
      EXPECT_EQ(method(act, d, "getMonth"), 6);
    }
    const Value june = new_date(act, {Value(2000), Value(5), Value(10)});
    // A missing month counts as 0, January, and does not make the date invalid; the day of the
    // month is kept.
    method(act, june, "setMonth");
    EXPECT_EQ(method(act, june, "getMonth"), 0);
    EXPECT_EQ(method(act, june, "getDate"), 10);

    // Years below 100 are taken as 19xx by the constructor.
    struct Made {
      double year;
      double full_year;
    };
    // The rule is an addition, not a test for two digits: -1 gives 1899.
    for (const Made c : {Made{99, 1999}, Made{-1, 1899}, Made{100, 100}})
      EXPECT_EQ(method(act, new_date(act, {Value(c.year), Value(0)}), "getFullYear"), c.full_year) << c.year;
    // The local fields come back as given, whatever the zone.
    const Value local = new_date(act, {Value(2021), Value(1), Value(2), Value(9), Value(5), Value(7), Value(250)});
    // The constant is these fields read as UTC. Local time is ahead of UTC by the offset, so the
    // offset is subtracted: at +0100 the value is 1612253107250.
    EXPECT_EQ(method(act, local, "getTime"), 1612256707250.0 - offset_ms);
    // getYear counts from 1900, getMonth from 0, and getDay from Sunday as 0, so 2 is a Tuesday.
    for (const auto& [getter, expected] : std::vector<std::pair<std::string_view, double>>{{"getFullYear", 2021},
                                                                                           {"getYear", 121},
                                                                                           {"getMonth", 1},
                                                                                           {"getDate", 2},
                                                                                           {"getDay", 2},
                                                                                           {"getHours", 9},
                                                                                           {"getMinutes", 5},
                                                                                           {"getSeconds", 7},
                                                                                           {"getMilliseconds", 250}})
      EXPECT_EQ(method(act, local, getter), expected) << getter;
    EXPECT_EQ(text_of(act, call_method(act, local, "toString", {})),
              fmt::format("Tue Feb 2 09:05:07 GMT{} 2021", GetParam().shown));
    // The sign is reversed and the unit is minutes: +0100 gives -60 and -0330 gives 210.
    EXPECT_EQ(method(act, local, "getTimezoneOffset"), -static_cast<double>(GetParam().offset.count()) / 60);
  });
}

// The second zone is negative and not a whole number of hours, so a wrong sign or an offset cut to
// hours would show.
INSTANTIATE_TEST_SUITE_P(Zones, DateZones,
                         ::testing::Values(Zone{std::chrono::seconds(3600), "+0100"},
                                           Zone{std::chrono::seconds(-12600), "-0330"}));

// A local time before 1970 has a negative time of day unless it is wrapped. Setting the day to the
// 31st it already has changes nothing in version 8, but moves the date back a day in version 7. In
// local time, -86400000 for the day plus a wrapped 82800000 gives -3600000 again, while adding an
// unwrapped -3600000 gives -90000000.
TEST(DateClass, NegativeTimeOfDayByVersion) {
  Harness h;
  h.clock.inner.set_local_offset(std::chrono::hours(1));
  h.mutate([&](Context& cx, TestRoot&) {
    struct Case {
      std::uint8_t version;
      double shift;  // how far setDate(31) moves the value
    };
    for (const Case c : {Case{8, 0}, Case{7, -kDay}}) {
      Activation act = make_activation(cx, h, c.version);
      const Value d = new_date(act, {Value(1969), Value(11), Value(31), Value(23), Value(0)});
      const double before = method(act, d, "getTime");
      EXPECT_EQ(before, -kHour - 3600000);  // 23:00 local at UTC+1
      EXPECT_EQ(method(act, d, "setDate", {Value(31)}), before + c.shift) << int(c.version);
    }
  });
}

TEST(DateClass, ConstructorFormsUtcAndInvalidDates) {
  Harness h;
  // This is 10:08:42.600 UTC on 15 March 2024, so the one-hour offset makes the local hour 11.
  h.clock.inner.set_wall(base::Clock::Wall(std::chrono::milliseconds(1710497322600)));
  h.clock.inner.set_local_offset(std::chrono::hours(1));
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    EXPECT_EQ(method(act, new_date(act, {}), "getTime"), 1710497322600.0);
    // An undefined first argument counts as no argument at all, so this is the current time too.
    EXPECT_EQ(method(act, new_date(act, {Value()}), "getTime"), 1710497322600.0);
    EXPECT_EQ(method(act, new_date(act, {}), "getHours"), 11);
    // Arguments stop at the first undefined one.
    EXPECT_EQ(method(act, new_date(act, {Value(2020), Value(), Value(5)}), "getTime"), 2020);
    // Date.UTC needs at least a year and a month; with the year alone it answers undefined.
    EXPECT_TRUE(call_method(act, global(act, "Date"), "UTC", {Value(2000)}).is_undefined());
    EXPECT_EQ(number(call_method(act, global(act, "Date"), "UTC", {Value(2000), Value(0)})), 946684800000.0);
    // Called without new, Date ignores its argument and returns the current time as text.
    EXPECT_EQ(text_of(act, call_global(act, "Date", {Value(5)})), "Fri Mar 15 11:08:42 GMT+0100 2024");

    const Value invalid = new_date(act, {kNaN});
    EXPECT_EQ(text_of(act, call_method(act, invalid, "toString", {})), "Invalid Date");
    for (std::string_view getter : {"getFullYear", "getMonth", "getDate", "getDay", "getHours", "getUTCSeconds",
                                    "getMilliseconds", "getTimezoneOffset", "valueOf"})
      EXPECT_TRUE(std::isnan(method(act, invalid, getter))) << getter;
    // Setting one field does not bring an invalid date back, even with a valid argument.
    EXPECT_TRUE(std::isnan(method(act, invalid, "setHours", {Value(3)})));

    // A receiver without the payload changes nothing and answers undefined.
    const Value plain = construct(act, global(act, "Object"), {});
    EXPECT_TRUE(call(act, path(act, "Date.prototype.getTime"), plain, {}).is_undefined());
    EXPECT_TRUE(call(act, path(act, "Date.prototype.setTime"), plain, {Value(5)}).is_undefined());
    // The same native by number; an unknown index answers undefined.
    const Value get_hours = call_global(act, "ASnative", {Value(103), Value(5)});
    EXPECT_EQ(number(call(act, get_hours, new_date(act, {}), {})), 11);
    const Value unknown = call_global(act, "ASnative", {Value(103), Value(60)});
    EXPECT_TRUE(call(act, unknown, new_date(act, {}), {}).is_undefined());
    // 147 is the UTC form of toString: the fields of the time value itself,
    // beside the current offset.
    const Value utc_text = call_global(act, "ASnative", {Value(103), Value(147)});
    // 147 is 19 + 128, and 19 is the local form tested next; the two texts differ only in the
    // hour, 10 against 11.
    EXPECT_EQ(text_of(act, call(act, utc_text, new_date(act, {}), {})), "Fri Mar 15 10:08:42 GMT+0100 2024");
    const Value local_text = call_global(act, "ASnative", {Value(103), Value(19)});
    EXPECT_EQ(text_of(act, call(act, local_text, new_date(act, {}), {})), "Fri Mar 15 11:08:42 GMT+0100 2024");
  });
}

}  // namespace
}  // namespace kestrune::avm1
