/*
 * Implements the script Date object over a single stored double, the milliseconds since the start
 * of 1970 in UTC. The prototype table binds each name to native() with an index that picks the
 * member, raised by 128 for the UTC form. native() converts the arguments first, then loads the
 * stored time, shifts it to local time unless the UTC form was asked for, and either reads a field
 * or rebuilds the time from changed fields. The setters for fields take the same shift off again,
 * pass the result through clip() and store it. The calendar helpers work on whichever shifted time
 * they are handed.
 */
#include "core/avm1/globals/date.hpp"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/avm1/activation.hpp"
#include "core/avm1/native_object.hpp"

namespace kestrune::avm1::globals::date {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMsPerDay = 86400000.0;

// The date arithmetic's integer conversion: NaN and everything outside the
// 32-bit range is the smallest 32-bit integer, not a saturated value.
std::int32_t to_int(double v) {
  // NaN fails both comparisons and falls through to the minimum, and so does 2147483647.5. The
  // range test has to precede the cast, which is undefined for a value that does not fit.
  if (v >= -2147483648.0 && v <= 2147483647.0) return static_cast<std::int32_t>(std::trunc(v));
  return std::numeric_limits<std::int32_t>::min();
}

bool is_leap(std::int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Days from 1 January 1970 to 1 January of y, negative for earlier years. For 2000 the terms are
// 10950 + 7 - 0 + 0 = 10957, the 7 being the leap days of 1972 to 1996.
double day_from_year(double y) {
  return (y - 1970) * 365 + std::floor((y - 1969) * 0.25) - std::floor((y - 1901) / 100) + std::floor((y - 1601) / 400);
}
double time_from_year(double y) { return day_from_year(y) * kMsPerDay; }

// Days that have passed before each month begins, common years in row 0 and leap years in row 1,
// the order leap_row() relies on. The last column is the length of the year.
constexpr std::array<std::array<double, 13>, 2> kMonthStart = {{
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
}};

// Bisection between the bounds that 365- and 366-day years give. 64-bit
// bounds keep the steps exact for the far values a constructor may store.
double year_from_time(double t) {
  // For day 10957 the bounds are floor(29.94) + 1970 = 1999 and ceil(30.02) + 1970 = 2001; the
  // first mid, 2000, starts exactly on that day and is returned. Before 1970 the quotients are
  // negative, so the two divisors swap roles to keep lo below hi.
  const double days = std::floor(t / kMsPerDay);
  std::int64_t lo = std::int64_t{to_int(std::floor(days / (t < 0 ? 365 : 366)))} + 1970;
  std::int64_t hi = std::int64_t{to_int(std::ceil(days / (t < 0 ? 366 : 365)))} + 1970;
  while (lo < hi) {
    // Truncation goes toward zero, so with negative years mid can equal hi. The loop still ends,
    // because a branch that does not return moves its bound past mid.
    const auto mid = static_cast<std::int64_t>(std::trunc(static_cast<double>(lo + hi) * 0.5));
    if (t < time_from_year(static_cast<double>(mid))) {
      hi = mid - 1;
    } else if (t < time_from_year(static_cast<double>(mid + 1))) {
      return static_cast<double>(mid);
    } else {
      lo = mid + 1;
    }
  }
  // Once the bounds meet, the year left over is returned without a test. A NaN time comes straight
  // here with both bounds at the smallest integer plus 1970, so callers that care must test for
  // NaN themselves.
  return static_cast<double>(lo);
}

// The leap test on the year as a 32-bit integer.
std::size_t leap_row(double year) {
  return is_leap(static_cast<std::int32_t>(static_cast<std::int64_t>(year))) ? 1 : 0;
}

// Counts from zero, so 1 January is 0. The year must be the one year_from_time() gives for t, or
// the result leaves the range 0 to 365.
std::int32_t day_in_year(double t, double year) { return to_int(std::floor(t / kMsPerDay) - day_from_year(year)); }

std::int32_t month_from_time(double t) {
  const double year = year_from_time(t);
  const std::int32_t e = day_in_year(t, year);
  const std::size_t leap = leap_row(year);
  // A NaN time reaches this as the smallest integer and counts as January, so the result stays a
  // valid month index.
  if (e <= 30) return 0;
  // Compares with the start of the following month. Day 59 is below 60 in a leap year, which gives
  // February, but not below 59 in a common year, where the next step gives March.
  for (std::int32_t m = 1; m <= 10; ++m)
    if (e < kMonthStart[leap][static_cast<std::size_t>(m + 1)]) return m;
  return 11;
}

double date_from_time(double t) {
  const double year = year_from_time(t);
  const std::int32_t month = month_from_time(t);
  // Day 59 of a leap year gives 59 + 1 - 31 = 29, the 29th of February.
  return static_cast<double>(day_in_year(t, year)) + 1 - kMonthStart[leap_row(year)][static_cast<std::size_t>(month)];
}

// Day number for a year, a zero-based month and a one-based date, with months outside 0 to 11
// carried into the year. Month 14 of 2000 becomes March 2001, and month -1 becomes December 1999.
double make_day(double year, double month, double date) {
  const double mf = std::floor(month);
  // A year that is NaN or out of range becomes the smallest integer and gives a finite day far in
  // the past, not NaN. The setters still end up with NaN, since that lies beyond the limit in
  // clip(), while the constructor and UTC keep the far value.
  const std::int32_t y = to_int(std::floor(year) + std::floor(mf / 12));
  double r = std::fmod(mf, 12);
  if (r < 0) r += 12;
  const double m = std::floor(r);
  // Written as a negated range so that NaN is caught too; an infinite month also arrives as NaN,
  // from fmod. Without this the cast to an array index below would be undefined.
  if (!(m >= 0 && m <= 11)) return kNaN;
  // The date is not limited to the month: 0 is the last day of the month before, and 32 in January
  // is 1 February.
  return kMonthStart[is_leap(y) ? 1 : 0][static_cast<std::size_t>(m)] + day_from_year(y) + std::floor(date) - 1;
}

// Fields: year, month, date, hours, minutes, seconds, milliseconds.
double make_date(std::array<double, 7> f) {
  double year = f[0];
  // Applies to negative years as well, so -5 means 1895. This is wider than the 0 to 99 that
  // setYear maps.
  if (year < 100) year += 1900;
  const double day = make_day(year, f[1], f[2]);
  // Each field is floored by itself and added without a range check, so 90 minutes simply count as
  // 5400000 ms. A NaN in a time field makes the whole result NaN.
  return std::floor(f[6]) + (std::floor(f[5]) * 1000 + (std::floor(f[4]) * 60000 + std::floor(f[3]) * 3600000)) +
         day * kMsPerDay;
}

// x mod n as the field getters take it: the remainder with the sign of x,
// converted, then moved into range.
double field_mod(double x, double n) {
  // An hour count of -1 leaves remainder -1 and becomes 23. NaN turns into a large negative number
  // here, which is why callers test for it first.
  double r = to_int(std::fmod(x, n));
  if (r < 0) r += n;
  return r;
}

// The added half millisecond matters for fractional times: 3599999.5 already counts as hour 1,
// while 3599999 is still hour 0.
double hours_of(double t) { return field_mod(std::floor((t + 0.5) / 3600000), 24); }
double minutes_of(double t) { return field_mod(std::floor(t / 60000), 60); }
double seconds_of(double t) { return field_mod(std::floor(t / 1000), 60); }
double milliseconds_of(double t) { return field_mod(t, 1000); }
// Day 0 was a Thursday, which is 4 when Sunday is 0. Day -1 gives 3, Wednesday.
double weekday_of(double t) { return field_mod(std::floor(t / kMsPerDay) + 4, 7); }

// The clock is asked without a date, so the one offset is applied to whatever time is being
// shifted.
double offset_ms(const Activation& activation) {
  return static_cast<double>(activation.context().clock.local_offset().count()) * 1000;
}

double now_ms(const Activation& activation) {
  const auto since = activation.context().clock.wall_now().time_since_epoch();
  return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// The limit is 100 million days either side of 1970. Infinities become NaN like other values out
// of range, and fractions are floored, so -0.5 becomes -1.
double clip(double v) {
  if (!std::isfinite(v) || std::abs(v) > 8.64e15) return kNaN;
  return std::floor(v);
}

// The toString text of a local (or, for the UTC form, a UTC) time value.
std::string date_text(const Activation& activation, double t) {
  // Must come before the table lookups: for NaN weekday_of() returns a negative number, which
  // would index outside kDays.
  if (!std::isfinite(t)) return "Invalid Date";
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The sign is printed apart from the magnitude so that the division and remainder work on a
  // positive number: -12600 seconds are -210 minutes and print as GMT-0330.
  const auto offset_minutes = activation.context().clock.local_offset().count() / 60;
  const auto magnitude = std::llabs(offset_minutes);
  return fmt::format("{} {} {} {:02}:{:02}:{:02} GMT{}{:02}{:02} {}", kDays[static_cast<int>(weekday_of(t))],
                     kMonths[month_from_time(t)], static_cast<std::int64_t>(date_from_time(t)),
                     static_cast<int>(hours_of(t)), static_cast<int>(minutes_of(t)), static_cast<int>(seconds_of(t)),
                     offset_minutes >= 0 ? '+' : '-', magnitude / 60, magnitude % 60,
                     static_cast<std::int64_t>(year_from_time(t)));
}

// The order carries meaning. SetHours to SetMilliseconds must stay consecutive and match the field
// array in set_time_fields(), which subtracts SetHours from the index. SetYear must stay last,
// since native() takes it as the upper limit of valid members.
enum Index : std::uint16_t {
  FullYear = 0,
  Year,
  Month,
  Date,
  Day,
  Hours,
  Minutes,
  Seconds,
  Milliseconds,
  SetFullYear,
  SetMonth,
  SetDate,
  SetHours,
  SetMinutes,
  SetSeconds,
  SetMilliseconds,
  GetTime,
  SetTime,
  TimezoneOffset,
  ToString,
  SetYear,
};
// Added to a member for its UTC form, so getUTCHours is 133. It has to stay above SetYear, or the
// two ranges would overlap.
constexpr std::uint16_t kUtc = 128;

// The numbers of a call: arguments in order up to the first undefined, at
// most seven.
struct Numbers {
  std::array<double, 7> n{};
  std::size_t count = 0;
  bool has(std::size_t k) const { return count > k; }
  double get(std::size_t k, double otherwise) const { return has(k) ? n[k] : otherwise; }
};

// An undefined ends the list even when numbers follow, so (1, undefined, 5) counts as one number.
// Values after the stop are not converted, and a failed conversion is passed to the caller.
Result<Numbers> read_numbers(Activation& activation, std::span<const Value> args) {
  Numbers numbers;
  for (const Value& v : args) {
    if (numbers.count == numbers.n.size() || v.is_undefined()) break;
    numbers.n[numbers.count++] = OSTREL_TRY(v.to_number(activation));
  }
  return numbers;
}

// make_date over the numbers, date defaulting to 1 and the time to 0.
double date_of_numbers(const Numbers& numbers) {
  // The first two numbers are read without a check, so callers make sure that count is at least 2.
  return make_date({numbers.n[0], numbers.n[1], numbers.get(2, 1), numbers.get(3, 0), numbers.get(4, 0),
                    numbers.get(5, 0), numbers.get(6, 0)});
}

std::optional<gc::GcCell<double>> payload(Object self) {
  const NativeObject& native = self.native();
  if (const auto* d = native.get<native::Date>()) return d->time;
  return std::nullopt;
}

// The default stands for Milliseconds. It depends on native() having dealt with the setters and
// the other members before it calls this.
double getter(std::uint16_t index, double t) {
  switch (index) {
    case FullYear: return year_from_time(t);
    case Year: return year_from_time(t) - 1900;
    case Month: return month_from_time(t);
    case Date: return date_from_time(t);
    case Day: return weekday_of(t);
    case Hours: return hours_of(t);
    case Minutes: return minutes_of(t);
    case Seconds: return seconds_of(t);
    default: return milliseconds_of(t);
  }
}

// The day and time of day a date setter builds from.
double set_date_fields(const Activation& activation, std::uint16_t index, const Numbers& numbers, double t) {
  // A missing leading argument becomes NaN and spoils the date, except for the month. Missing
  // later arguments keep the current value, taken from t.
  double year = 0;
  double month = 0;
  double date = 0;
  switch (index) {
    case SetFullYear:
    case SetYear:
      year = numbers.get(0, kNaN);
      // setYear(99) means 1999, while setYear(100) and setFullYear(99) are taken literally.
      if (index == SetYear && year >= 0 && year <= 99) year += 1900;
      month = numbers.has(1) ? numbers.n[1] : month_from_time(t);
      date = numbers.has(2) ? numbers.n[2] : date_from_time(t);
      break;
    case SetMonth:
      year = year_from_time(t);
      month = numbers.get(0, 0);
      // A month that is NaN counts as January, unlike a NaN year or date, which makes the stored
      // time NaN.
      if (std::isnan(month)) month = 0;
      date = numbers.has(1) ? numbers.n[1] : date_from_time(t);
      break;
    default:  // SetDate
      year = year_from_time(t);
      month = month_from_time(t);
      date = numbers.get(0, kNaN);
      break;
  }
  // One hour before 1970 leaves -3600000. Adding a day gives 82800000, which is 23:00 on the same
  // date; without it the result is 23:00 one day earlier. A NaN time stays NaN here, so setting a
  // date field does not revive an invalid date.
  double time_of_day = std::fmod(t, kMsPerDay);
  // Code of SWF 7 and older keeps a negative remainder: dates before 1970
  // move back one day.
  if (time_of_day < 0 && activation.swf_version() >= 8) time_of_day += kMsPerDay;
  return make_day(year, month, date) * kMsPerDay + time_of_day;
}

double set_time_fields(std::uint16_t index, const Numbers& numbers, double t) {
  std::array<double, 4> fields = {hours_of(t), minutes_of(t), seconds_of(t), milliseconds_of(t)};
  // Needs the plain member, with the UTC bit already taken off. SetMinutes gives 1, so the first
  // argument goes to minutes, the next to seconds and the third to milliseconds.
  const std::size_t first = index - SetHours;
  for (std::size_t k = first; k < fields.size(); ++k) {
    const std::size_t arg = k - first;
    if (numbers.has(arg)) {
      fields[k] = numbers.n[arg];
    } else if (k == first) {
      // The field the setter is named after must be given, while later ones keep their current
      // values.
      fields[k] = kNaN;
    }
  }
  // For setMinutes a NaN therefore becomes -2147483648. As minutes that is about -1.29e14 ms,
  // which is inside the limit of clip(), so a valid stored time moves far back and does not become
  // NaN.
  if (index == SetMinutes)
    for (std::size_t k = 1; k < fields.size(); ++k) fields[k] = to_int(fields[k]);
  const double time_of_day = std::floor(fields[0]) * 3600000 + std::floor(fields[1]) * 60000 +
                             std::floor(fields[2]) * 1000 + std::floor(fields[3]);
  // Floor rather than truncation keeps times before 1970 on their own day: -1 belongs to the day
  // starting at -86400000.
  return std::floor(t / kMsPerDay) * kMsPerDay + time_of_day;
}

Value store(gc::Mutation& mc, gc::GcCell<double> cell, double v) {
  *cell.borrow_mut(mc) = v;
  return Value(v);
}

}  // namespace

Result<Value> native(Activation& activation, Object self, std::span<const Value> args, std::uint16_t index) {
  // Runs for every index, getters included, so arguments are converted even where they are not
  // used, and a failed conversion ends the call before anything changes.
  const Numbers numbers = OSTREL_TRY(read_numbers(activation, args));
  if (index == kConstructIndex) {
    // No number means the present. One number is the time value itself, stored without clip() or a
    // shift. Two or more are local calendar fields, so the offset is taken off to get UTC.
    double value = now_ms(activation);
    if (numbers.count == 1) value = numbers.n[0];
    if (numbers.count >= 2) value = date_of_numbers(numbers) - offset_ms(activation);
    self.set_native(activation.mc(), native::Date{gc::GcCell<double>::make(activation.mc(), value)});
    return Value(self);
  }
  // Needs no Date payload, so it is answered before the lookup. The fields are taken as UTC and no
  // offset is applied.
  if (index == kUtcIndex) return numbers.count < 2 ? Value() : Value(date_of_numbers(numbers));
  // Valid members are 0 to 20 and 128 to 148; an index in the gap or above gives undefined.
  if (index > SetYear + kUtc || (index > SetYear && index < kUtc)) return Value();

  const auto cell = payload(self);
  if (!cell) return Value();
  const bool utc = index >= kUtc;
  const std::uint16_t member = utc ? index - kUtc : index;
  // The number is copied out and the borrow ends with this statement, which leaves store() free to
  // borrow the cell mutably.
  const double stored = *cell->borrow();
  const double shift = utc ? 0 : offset_ms(activation);
  const double t = stored + shift;
  gc::Mutation& mc = activation.mc();
  switch (member) {
    case GetTime: return Value(stored);
    case SetTime: return store(mc, *cell, clip(numbers.get(0, kNaN)));
    // UTC minus local in minutes, so a zone one hour ahead gives -60. It uses offset_ms() directly
    // because shift is 0 for a UTC member. A NaN time gives NaN.
    case TimezoneOffset: return Value((stored - (stored + offset_ms(activation))) / 60000);
    case ToString: return Value(AvmString::new_utf8(mc, date_text(activation, t)));
    case SetFullYear:
    case SetYear:
    case SetMonth:
    case SetDate: return store(mc, *cell, clip(set_date_fields(activation, member, numbers, t) - shift));
    case SetHours:
    case SetMinutes:
    case SetSeconds:
    case SetMilliseconds: return store(mc, *cell, clip(set_time_fields(member, numbers, t) - shift));
    default:
      // Has to come before getter(), whose integer conversions would turn NaN into ordinary
      // numbers.
      if (std::isnan(stored)) return Value(kNaN);
      return Value(getter(member, t));
  }
}

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  return native(activation, self, args, kConstructIndex);
}

// Date called as a plain function ignores its arguments and returns the text of the current local
// time; no object is created.
Result<Value> call(Activation& activation, Object, std::span<const Value>) {
  return Value(AvmString::new_utf8(activation.mc(), date_text(activation, now_ms(activation) + offset_ms(activation))));
}

std::span<const Declaration> prototype_declarations() {
  // Static storage keeps the returned span valid after the call. valueOf shares the index of
  // getTime, so a Date used as a number gives its stored time.
  static const Declaration table[] = {
      decl::indexed_method("getFullYear", native, FullYear, DE_DD),
      decl::indexed_method("getYear", native, Year, DE_DD),
      decl::indexed_method("getMonth", native, Month, DE_DD),
      decl::indexed_method("getDate", native, Date, DE_DD),
      decl::indexed_method("getDay", native, Day, DE_DD),
      decl::indexed_method("getHours", native, Hours, DE_DD),
      decl::indexed_method("getMinutes", native, Minutes, DE_DD),
      decl::indexed_method("getSeconds", native, Seconds, DE_DD),
      decl::indexed_method("getMilliseconds", native, Milliseconds, DE_DD),
      decl::indexed_method("setFullYear", native, SetFullYear, DE_DD),
      decl::indexed_method("setMonth", native, SetMonth, DE_DD),
      decl::indexed_method("setDate", native, SetDate, DE_DD),
      decl::indexed_method("setHours", native, SetHours, DE_DD),
      decl::indexed_method("setMinutes", native, SetMinutes, DE_DD),
      decl::indexed_method("setSeconds", native, SetSeconds, DE_DD),
      decl::indexed_method("setMilliseconds", native, SetMilliseconds, DE_DD),
      decl::indexed_method("getTime", native, GetTime, DE_DD),
      decl::indexed_method("setTime", native, SetTime, DE_DD),
      decl::indexed_method("getTimezoneOffset", native, TimezoneOffset, DE_DD),
      decl::indexed_method("toString", native, ToString, DE_DD),
      decl::indexed_method("setYear", native, SetYear, DE_DD),
      decl::indexed_method("getUTCFullYear", native, kUtc + FullYear, DE_DD),
      decl::indexed_method("getUTCYear", native, kUtc + Year, DE_DD),
      decl::indexed_method("getUTCMonth", native, kUtc + Month, DE_DD),
      decl::indexed_method("getUTCDate", native, kUtc + Date, DE_DD),
      decl::indexed_method("getUTCDay", native, kUtc + Day, DE_DD),
      decl::indexed_method("getUTCHours", native, kUtc + Hours, DE_DD),
      decl::indexed_method("getUTCMinutes", native, kUtc + Minutes, DE_DD),
      decl::indexed_method("getUTCSeconds", native, kUtc + Seconds, DE_DD),
      decl::indexed_method("getUTCMilliseconds", native, kUtc + Milliseconds, DE_DD),
      decl::indexed_method("setUTCFullYear", native, kUtc + SetFullYear, DE_DD),
      decl::indexed_method("setUTCMonth", native, kUtc + SetMonth, DE_DD),
      decl::indexed_method("setUTCDate", native, kUtc + SetDate, DE_DD),
      decl::indexed_method("setUTCHours", native, kUtc + SetHours, DE_DD),
      decl::indexed_method("setUTCMinutes", native, kUtc + SetMinutes, DE_DD),
      decl::indexed_method("setUTCSeconds", native, kUtc + SetSeconds, DE_DD),
      decl::indexed_method("setUTCMilliseconds", native, kUtc + SetMilliseconds, DE_DD),
      decl::indexed_method("valueOf", native, GetTime, DE_DD),
  };
  static_assert(std::size(table) == 38);
  return table;
}

std::span<const Declaration> constructor_declarations() {
  static const Declaration table[] = {decl::indexed_method("UTC", native, kUtcIndex, DE_DD_RO)};
  return table;
}

}  // namespace kestrune::avm1::globals::date
