#pragma once
// The calendar behind the AS3 Date class, free of the script machine: a UTC
// date-time in the proleptic Gregorian calendar over the years -262,143 to
// 262,142, its time value in milliseconds, its calendar fields in any zone,
// and the field composition every setter, constructor and the string reader
// build dates through. Out-of-range input never overflows: every product and
// sum on script-given numbers is checked in 64 bits, and what falls outside
// the range is an invalid (absent) date.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrune::avm2::date {

inline constexpr std::int64_t kMinYear = -262'143;
inline constexpr std::int64_t kMaxYear = 262'142;
inline constexpr std::int64_t kSecondsPerDay = 86'400;
inline constexpr std::int64_t kMsPerDay = kSecondsPerDay * 1000;
// Each part of a composed span and their running sum stay within this many
// seconds (a signed 64-bit count of milliseconds).
inline constexpr std::int64_t kSpanLimitSeconds = 9'223'372'036'854'775;

// The English three-letter names that the string forms print and the reader
// accepts, whatever the locale.
inline constexpr std::array<std::string_view, 7> kWeekdayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
inline constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The calendar fields of a date-time read in some zone.
struct Fields {
  std::int64_t year;
  std::int32_t month;    // 0 for January
  std::int32_t day;      // 1 to 31
  std::int32_t weekday;  // 0 for Sunday
  std::int32_t hours, minutes, seconds, milliseconds;
  friend bool operator==(const Fields&, const Fields&) = default;
};

// A valid UTC date-time. Only the constructors below make one, so its year
// is always within the representable range.
class DateTime {
public:
  // From a time value already truncated to whole milliseconds; none outside
  // the representable range.
  static std::optional<DateTime> from_ms(std::int64_t ms);
  // From nanoseconds since 1970-01-01 00:00 UTC (the system clock's reading).
  static std::optional<DateTime> from_nanos(std::int64_t ns);
  // From whole days since 1970-01-01, a second of the day and a fraction.
  static std::optional<DateTime> from_parts(std::int64_t days, std::int32_t second_of_day, std::int32_t nanos);
  // Midnight on 1 January of a year, as local time in a zone `offset` seconds
  // east of UTC (none outside the range).
  static std::optional<DateTime> start_of_year(std::int64_t year, std::int32_t offset);

  std::int64_t days() const { return days_; }
  std::int32_t second_of_day() const { return second_of_day_; }
  std::int32_t nanos() const { return nanos_; }
  // Milliseconds since 1970-01-01 00:00 UTC, the fraction truncated.
  std::int64_t time_ms() const;
  double time_value() const { return static_cast<double>(time_ms()); }
  // The fields of this instant shifted by `offset` seconds.
  Fields fields(std::int32_t offset) const;

  friend bool operator==(const DateTime&, const DateTime&) = default;

private:
  DateTime(std::int64_t days, std::int32_t second_of_day, std::int32_t nanos)
      : days_(days), second_of_day_(second_of_day), nanos_(nanos) {}
  std::int64_t days_;
  std::int32_t second_of_day_;
  std::int32_t nanos_;
};

// Days since 1970-01-01 of a proleptic Gregorian date (month 1 to 12); exact
// for every year that fits in 32 bits.
std::int64_t days_from_civil(std::int64_t year, std::int32_t month, std::int32_t day);

// The change asked for one field: a number, or the base's own field.
using FieldChange = std::optional<double>;
inline constexpr FieldChange kKeep = std::nullopt;

enum class Field : std::uint8_t { Year, Month, Day, Hours, Minutes, Seconds, Milliseconds };
inline constexpr std::size_t kFieldCount = 7;

// Year, month, day of the month, hours, minutes, seconds, milliseconds.
struct DateFieldChanges {
  std::array<FieldChange, kFieldCount> fields{};
  FieldChange& operator[](Field f) { return fields[static_cast<std::size_t>(f)]; }
  const FieldChange& operator[](Field f) const { return fields[static_cast<std::size_t>(f)]; }
};

// The base shifted by `offset`, the changes applied (overflowing fields
// carried as one span from the first of the month) and the result taken
// back to UTC; none for a NaN or infinite field, a span past the span limit,
// or a year or result outside the range.
std::optional<DateTime> set_local_fields(const DateFieldChanges& changes, const DateTime& base, std::int32_t offset);
inline std::optional<DateTime> set_utc_fields(const DateFieldChanges& changes, const DateTime& base) {
  return set_local_fields(changes, base, 0);
}

// A Number truncated toward zero to a signed 64-bit integer, saturating at
// both ends (NaN is the caller's to refuse first).
std::int64_t truncate_saturating(double value);

// A time value as a date: NaN, an infinity or a value outside the range
// gives none.
std::optional<DateTime> from_time_value(double value);

}  // namespace kestrune::avm2::date
