/*
 * Reads date text into a time value. The text is cut at whitespace, and each token is offered to a
 * chain of rules that record what they recognise in one shared State; a single unreadable token
 * fails the whole text. Tokens may come in nearly any order, because the rules tell them apart by
 * shape. Once year, month and day are known, the parts are composed through set_local_fields,
 * which also carries oversized days, hours and months over into the next unit.
 */
#include "core/avm2/date/parse.hpp"

#include <array>
#include <string_view>

#include "core/avm2/date/date_time.hpp"

namespace kestrune::avm2::date {
namespace {

using wstr::WStr;

bool equals(WStr s, std::string_view ascii) {
  if (s.len() != ascii.size()) return false;
  for (std::uint32_t i = 0; i < s.len(); ++i)
    if (s[i] != static_cast<unsigned char>(ascii[i])) return false;
  return true;
}

bool is_separator(std::uint16_t u) { return u == 9 || u == 10 || u == 13 || u == 32; }

// An unsigned 32-bit decimal: an optional '+', then digits only. The digit
// run stops as soon as it passes 4,294,967,295.
std::optional<std::uint32_t> number(WStr s) {
  std::uint32_t i = 0;
  if (i < s.len() && s[i] == '+') ++i;
  // Rejects both an empty token and a lone plus sign.
  if (i == s.len()) return std::nullopt;
  std::uint64_t value = 0;
  for (; i < s.len(); ++i) {
    const std::uint16_t u = s[i];
    if (u < '0' || u > '9') return std::nullopt;
    value = value * 10 + (u - '0');
    // Checking after each digit also keeps the 64-bit sum from overflowing on a long run of
    // digits.
    if (value > 0xFFFF'FFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// The token cut at `sep` into exactly three parts.
std::optional<std::array<WStr, 3>> three_parts(WStr s, std::uint16_t sep) {
  std::array<WStr, 3> parts;
  std::uint32_t start = 0, count = 0;
  // The loop runs one step past the last character so that the end of the token closes the final
  // part. Empty parts are kept and counted, so "1//2" still has three.
  for (std::uint32_t i = 0; i <= s.len(); ++i) {
    if (i < s.len() && s[i] != sep) continue;
    if (count == 3) return std::nullopt;
    parts[count++] = s.slice(start, i);
    start = i + 1;
  }
  if (count != 3) return std::nullopt;
  return parts;
}

// A part stays empty until a token supplies it, which is how the rules notice a repeated one.
// Month counts from 0, time holds hours, minutes and seconds, and zone is in seconds east of UTC.
struct State {
  std::optional<double> year, month, day;
  std::optional<std::array<double, 3>> time;
  std::optional<std::int32_t> zone;
};

// NotThisRule passes the token on to the next rule, while Unreadable ends the parse at once.
enum class Outcome : std::uint8_t { Read, NotThisRule, Unreadable };

Outcome slash_date(WStr token, State& st) {
  const auto parts = three_parts(token, '/');
  if (!parts) return Outcome::NotThisRule;
  const auto [a, b, c] = *parts;
  std::optional<double> year, month, day;
  const auto month_number = [](WStr s) -> std::optional<double> {
    const auto n = number(s);
    if (!n || *n == 0) return std::nullopt;
    return static_cast<double>(*n) - 1;  // no upper bound: 13 is January of the next year
  };
  const auto as_double = [](std::optional<std::uint32_t> n) -> std::optional<double> {
    if (!n) return std::nullopt;
    return static_cast<double>(*n);
  };
  // The lengths of the parts alone decide their order: 02/03/2020 is month, day, year, and
  // 2020/02/03 is year, month, day.
  if (a.len() == 2 && b.len() == 2 && c.len() == 4) {
    month = month_number(a), day = as_double(number(b)), year = as_double(number(c));
  } else if (a.len() == 4 && b.len() == 2 && c.len() == 2) {
    year = as_double(number(a)), month = month_number(b), day = as_double(number(c));
  } else if (a.len() == 3 && b.len() == 2 && c.len() == 4) {
    if (const auto m = month_from_name(a)) month = *m;
    day = as_double(number(b)), year = as_double(number(c));
  }
  if (!year || !month || !day) return Outcome::NotThisRule;
  if (st.year || st.month || st.day) return Outcome::Unreadable;
  st.year = year, st.month = month, st.day = day;
  return Outcome::Read;
}

Outcome time_of_day(WStr token, State& st) {
  const auto parts = three_parts(token, ':');
  if (!parts) return Outcome::NotThisRule;
  std::array<double, 3> hms{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Only the width is checked, not the range, so 25:00:00 is accepted and later rolls into the
    // next day.
    const auto n = (*parts)[i].len() == 2 ? number((*parts)[i]) : std::nullopt;
    if (!n) return Outcome::NotThisRule;
    hms[i] = *n;
  }
  if (st.time) return Outcome::Unreadable;
  st.time = hms;
  return Outcome::Read;
}

Outcome zone(WStr token, State& st) {
  if (token.len() < 3 || !(equals(token.slice_to(3), "GMT") || equals(token.slice_to(3), "UTC")))
    return Outcome::NotThisRule;
  if (st.zone) return Outcome::Unreadable;
  if (token.len() == 3) {
    st.zone = 0;
    return Outcome::Read;
  }
  if (token.len() != 8 || (token[3] != '+' && token[3] != '-')) return Outcome::Unreadable;
  const auto hours = number(token.slice(4, 6));
  const auto minutes = number(token.slice(6, 8));
  if (!hours || !minutes) return Outcome::Unreadable;
  const std::uint64_t magnitude = std::uint64_t{*hours} * 3600 + std::uint64_t{*minutes} * 60;
  // The offset must stay below one day. GMT+0530 gives 5 * 3600 + 30 * 60 = 19800, while GMT+2400
  // gives 86400 and is refused.
  if (magnitude > 86'399) return Outcome::Unreadable;
  st.zone = static_cast<std::int32_t>(magnitude) * (token[3] == '-' ? -1 : 1);
  return Outcome::Read;
}

Outcome token_rule(WStr token, State& st) {
  for (Outcome (*rule)(WStr, State&) : {&slash_date, &time_of_day}) {
    if (const Outcome o = rule(token, st); o != Outcome::NotThisRule) return o;
  }
  // A weekday name is accepted and ignored; it is not compared with the date.
  for (std::string_view w : kWeekdayNames)
    if (equals(token, w)) return Outcome::Read;
  if (const auto m = month_from_name(token)) {
    st.month = *m;  // a later month name replaces an earlier one
    return Outcome::Read;
  }
  if (const Outcome o = zone(token, st); o != Outcome::NotThisRule) return o;
  const auto n = number(token);
  if (!n) return Outcome::Unreadable;
  // A bare number is told apart by size: up to 69 it is the day, 70 to 99 means 1970 to 1999, and
  // from 100 on it is the year as written.
  if (*n <= 69) {
    if (st.day) return Outcome::Unreadable;
    st.day = *n;
  } else {
    if (st.year) return Outcome::Unreadable;
    st.year = *n <= 99 ? *n + 1900.0 : static_cast<double>(*n);
  }
  return Outcome::Read;
}

}  // namespace

std::optional<std::int32_t> month_from_name(WStr name) {
  for (std::size_t i = 0; i < kMonthNames.size(); ++i)
    if (equals(name, kMonthNames[i])) return static_cast<std::int32_t>(i);
  return std::nullopt;
}

std::optional<double> parse(WStr text, std::int32_t local_offset) {
  State st;
  std::uint32_t i = 0;
  while (i < text.len()) {
    if (is_separator(text[i])) {
      ++i;
      continue;
    }
    std::uint32_t end = i;
    while (end < text.len() && !is_separator(text[end])) ++end;
    if (token_rule(text.slice(i, end), st) == Outcome::Unreadable) return std::nullopt;
    i = end;
  }
  if (!st.year || !st.month || !st.day) return std::nullopt;
  // A zone in the text takes precedence over the caller's local offset.
  const std::int32_t offset = st.zone.value_or(local_offset);
  DateFieldChanges changes;
  changes[Field::Year] = st.year;
  changes[Field::Month] = st.month;
  changes[Field::Day] = st.day;
  if (st.time) {
    changes[Field::Hours] = (*st.time)[0];
    changes[Field::Minutes] = (*st.time)[1];
    changes[Field::Seconds] = (*st.time)[2];
  }
  // The base is midnight at this same offset, so a text without a time of day gets 00:00:00. Its
  // own date is fully replaced. For 01/01/1970 01:00:00 GMT+0100, the hour and the offset cancel
  // out and the result is 0.
  const auto base = DateTime::start_of_year(0, offset);
  if (!base) return std::nullopt;
  const auto result = set_local_fields(changes, *base, offset);
  if (!result) return std::nullopt;
  return result->time_value();
}

}  // namespace kestrune::avm2::date
