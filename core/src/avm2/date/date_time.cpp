#include "core/avm2/date/date_time.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace kestrune::avm2::date {
namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
// Without the product floor_div(a, b) * b, which leaves 64 bits for a near the minimum.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
  const std::int64_t r = a % b;
  return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}

struct Civil {
  std::int64_t year;
  std::int32_t month;  // 1 to 12
  std::int32_t day;
};

// The inverse of days_from_civil, over 400-year eras.
Civil civil_from_days(std::int64_t z) {
  z += 719'468;
  const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const std::int64_t doe = z - era * 146'097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const auto day = static_cast<std::int32_t>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<std::int32_t>(mp < 10 ? mp + 3 : mp - 9);
  return Civil{yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Scripts see the range as the time values -8,334,601,315,200,000 to
// 8,210,266,876,799,999: the first of these is midnight on the day before
// 1 January of kMinYear, so that one day stays representable, though no
// composition starts in its year.
const std::int64_t kMinDays = days_from_civil(kMinYear, 1, 1) - 1;
const std::int64_t kMaxDays = days_from_civil(kMaxYear, 12, 31);

// An instant as whole seconds since 1970 and a fraction, split into a date.
std::optional<DateTime> from_seconds(std::int64_t seconds, std::int32_t nanos) {
  return DateTime::from_parts(floor_div(seconds, kSecondsPerDay),
                              static_cast<std::int32_t>(floor_mod(seconds, kSecondsPerDay)), nanos);
}

// The running sum of a composed span in seconds; false once a part or the
// sum leaves the span limit.
class Span {
public:
  bool add(std::int64_t part) {
    if (part > kSpanLimitSeconds || part < -kSpanLimitSeconds) return false;
    sum_ += part;  // both within the limit: no overflow
    return sum_ <= kSpanLimitSeconds && sum_ >= -kSpanLimitSeconds;
  }
  // count × unit, refused when the product leaves 64 bits or the limit.
  bool add_scaled(std::int64_t count, std::int64_t unit) {
    std::int64_t part = 0;
    if (__builtin_mul_overflow(count, unit, &part)) return false;
    return add(part);
  }
  std::int64_t seconds() const { return sum_; }

private:
  std::int64_t sum_ = 0;
};

}  // namespace

std::int64_t days_from_civil(std::int64_t year, std::int32_t month, std::int32_t day) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146'097 + doe - 719'468;
}

std::optional<DateTime> DateTime::from_parts(std::int64_t days, std::int32_t second_of_day, std::int32_t nanos) {
  if (days < kMinDays || days > kMaxDays) return std::nullopt;
  return DateTime(days, second_of_day, nanos);
}

std::optional<DateTime> DateTime::from_ms(std::int64_t ms) {
  const std::int64_t days = floor_div(ms, kMsPerDay);
  const std::int64_t rest = floor_mod(ms, kMsPerDay);
  return from_parts(days, static_cast<std::int32_t>(rest / 1000), static_cast<std::int32_t>(rest % 1000) * 1'000'000);
}

std::optional<DateTime> DateTime::from_nanos(std::int64_t ns) {
  constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
  return from_seconds(floor_div(ns, kNanosPerSecond), static_cast<std::int32_t>(floor_mod(ns, kNanosPerSecond)));
}

std::optional<DateTime> DateTime::start_of_year(std::int64_t year, std::int32_t offset) {
  if (year < kMinYear || year > kMaxYear) return std::nullopt;
  return from_seconds(days_from_civil(year, 1, 1) * kSecondsPerDay - offset, 0);
}

std::int64_t DateTime::time_ms() const { return (days_ * kSecondsPerDay + second_of_day_) * 1000 + nanos_ / 1'000'000; }

Fields DateTime::fields(std::int32_t offset) const {
  const std::int64_t shifted = second_of_day_ + static_cast<std::int64_t>(offset);
  const std::int64_t days = days_ + floor_div(shifted, kSecondsPerDay);
  const auto sod = static_cast<std::int32_t>(floor_mod(shifted, kSecondsPerDay));
  const Civil c = civil_from_days(days);
  return Fields{.year = c.year,
                .month = c.month - 1,
                .day = c.day,
                .weekday = static_cast<std::int32_t>(floor_mod(days + 4, 7)),  // 1970-01-01 was a Thursday
                .hours = sod / 3600,
                .minutes = sod / 60 % 60,
                .seconds = sod % 60,
                .milliseconds = nanos_ / 1'000'000};
}

std::int64_t truncate_saturating(double value) {
  constexpr double kTwo63 = 9'223'372'036'854'775'808.0;
  if (value >= kTwo63) return std::numeric_limits<std::int64_t>::max();
  if (value < -kTwo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::optional<DateTime> from_time_value(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return DateTime::from_ms(truncate_saturating(value));
}

std::optional<DateTime> set_local_fields(const DateFieldChanges& changes, const DateTime& base, std::int32_t offset) {
  for (const FieldChange& f : changes.fields)
    if (f && !std::isfinite(*f)) return std::nullopt;
  const Fields local = base.fields(offset);
  const auto pick = [&](Field f, std::int64_t kept) { return changes[f] ? truncate_saturating(*changes[f]) : kept; };

  // The month first: its overflow moves the year.
  std::int64_t month = local.month;
  std::int64_t carry = 0;
  if (changes[Field::Month]) {
    const std::int64_t m = truncate_saturating(*changes[Field::Month]);
    month = floor_mod(m, 12);
    carry = floor_div(m, 12);
  }
  std::int64_t year = pick(Field::Year, local.year);
  // A year past 64 bits is far outside the range anyway.
  if (__builtin_add_overflow(year, carry, &year)) return std::nullopt;

  Span span;
  std::int64_t day_index = 0;
  const std::int64_t ms = pick(Field::Milliseconds, local.milliseconds);
  if (__builtin_sub_overflow(pick(Field::Day, local.day), 1, &day_index) ||
      !span.add_scaled(day_index, kSecondsPerDay) || !span.add_scaled(pick(Field::Hours, local.hours), 3600) ||
      !span.add_scaled(pick(Field::Minutes, local.minutes), 60) || !span.add(pick(Field::Seconds, local.seconds)) ||
      !span.add(floor_div(ms, 1000)))
    return std::nullopt;

  if (year < kMinYear || year > kMaxYear) return std::nullopt;
  const std::int64_t start = days_from_civil(year, static_cast<std::int32_t>(month) + 1, 1) * kSecondsPerDay - offset;
  return from_seconds(start + span.seconds(), static_cast<std::int32_t>(floor_mod(ms, 1000)) * 1'000'000);
}

}  // namespace kestrune::avm2::date
