// The string-to-number grammar of ToNumber and parseFloat, integer parsing in
// a radix, and the number-to-string rule of ToString.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

namespace {

// Significant digits kept exactly on the long-mantissa path; more cannot
// change the nearest double once a sticky digit stands for the rest.
constexpr std::size_t kMaxExactDigits = 800;
// Beyond these decimal magnitudes every double result is an infinity or zero.
constexpr std::int64_t kOverflowMagnitude = 310;
constexpr std::int64_t kUnderflowMagnitude = -400;
// Exponents are saturated here, far past any finite result.
constexpr std::int64_t kExponentLimit = 2'000'000'000;

bool is_digit(std::uint16_t u) { return u >= '0' && u <= '9'; }

// Units from `i` up to the first that is not number-conversion whitespace.
std::uint32_t skip_whitespace(wstr::WStr s, std::uint32_t i) {
  return s.len() - s.slice_from(i).trim_start_whitespace().len();
}

bool starts_with_ascii(wstr::WStr s, std::uint32_t i, std::string_view text) {
  if (s.len() - i < text.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k)
    if (s[i + static_cast<std::uint32_t>(k)] != static_cast<unsigned char>(text[k])) return false;
  return true;
}

// Digits of the mantissa on the exact path: significant digits (leading zeros
// dropped) up to the limit, then how many were dropped and whether any of
// them was not zero.
struct ExactDigits {
  std::string kept;
  std::int64_t dropped = 0;
  bool sticky = false;

  void push(std::uint16_t digit) {
    if (kept.empty() && digit == '0') return;
    if (kept.size() < kMaxExactDigits) {
      kept.push_back(static_cast<char>(digit));
      return;
    }
    ++dropped;
    if (digit != '0') sticky = true;
  }
  // The decimal digits and exponent of value × 10^e as a text that
  // std::from_chars reads correctly rounded, whatever the process locale.
  double scaled(std::int64_t e) const {
    std::string text = kept;
    std::int64_t exponent = dropped + e;
    if (sticky) {
      text.push_back('1');
      --exponent;
    }
    text += 'e';
    text += std::to_string(exponent);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
  }
  // The decimal magnitude: the number of integer digits of value × 10^e.
  std::int64_t magnitude(std::int64_t e) const { return static_cast<std::int64_t>(kept.size()) + dropped + e; }
};

// Division by 10^-e in two steps when one power would not be finite.
double divide_by_power(double v, std::int64_t e) {
  if (e < -307) {
    v = v / std::pow(10.0, static_cast<double>(-307 - e));
    return v / std::pow(10.0, 307.0);
  }
  return v / std::pow(10.0, static_cast<double>(-e));
}

}  // namespace

namespace value {

std::optional<double> string_to_f64(wstr::WStr s, std::uint8_t swf_version, bool strict) {
  const std::uint32_t n = s.len();
  std::uint32_t i = skip_whitespace(s, 0);
  if (i == n) {
    if (strict) return 0.0;
    return std::nullopt;
  }

  bool negative = false;
  if (s[i] == '-') {
    negative = true;
    ++i;
  } else if (s[i] == '+') {
    ++i;
  }
  const std::uint32_t after_sign = i;

  std::uint32_t digits = 0;
  while (i < n && is_digit(s[i])) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && is_digit(s[i])) ++i, ++digits;
  }

  std::int64_t exponent = 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < n && s[i] == '-') {
      exponent_negative = true;
      ++i;
      if (i == n) return std::nullopt;
    } else if (i < n && s[i] == '+') {
      ++i;
    }
    // A 32-bit accumulator would wrap; saturating keeps "e99999999999" huge.
    while (i < n && is_digit(s[i])) {
      exponent = std::min<std::int64_t>(exponent * 10 + (s[i] - '0'), kExponentLimit);
      ++i;
    }
    if (exponent_negative) exponent = -exponent;
  }

  const std::uint32_t rest = skip_whitespace(s, i);
  if (digits == 0) {
    if (starts_with_ascii(s, rest, "Infinity")) {
      const std::uint32_t after = rest + 8;
      if (after == n || skip_whitespace(s, after) != after) {
        const double inf = std::numeric_limits<double>::infinity();
        return negative ? -inf : inf;
      }
    }
    return std::nullopt;
  }
  if (strict && rest != n && s[rest] != 0) return std::nullopt;

  // The digit walk: up to the rest for newer movies, over everything that is
  // a digit or "." for movies of version 10 and older.
  const std::uint32_t walk_end = swf_version <= 10 ? n : rest;
  std::int64_t fraction = -1;
  const bool exact = digits > 15;
  double v = 0;
  ExactDigits big;
  for (std::uint32_t k = after_sign; k < walk_end; ++k) {
    const std::uint16_t u = s[k];
    if (u == '.') {
      fraction = 0;
    } else if (is_digit(u)) {
      if (fraction >= 0) ++fraction;
      if (exact) big.push(u);
      else v = v * 10 + (u - '0');
    } else {
      break;
    }
  }
  if (fraction > 0) exponent -= fraction;

  if (!exact) {
    // Zero stays zero: 0 × 10^400 is not the NaN of 0 × Infinity.
    if (exponent > 0 && v != 0) v = v * std::pow(10.0, static_cast<double>(exponent));
  } else if (big.kept.empty()) {
    v = 0;
  } else if (exponent > 0) {
    // The exact product, decided from the magnitude first: no big integer of
    // 10^e digits is ever built.
    v = big.magnitude(exponent) > kOverflowMagnitude ? std::numeric_limits<double>::infinity() : big.scaled(exponent);
  } else {
    v = big.magnitude(0) > kOverflowMagnitude ? std::numeric_limits<double>::infinity() : big.scaled(0);
    if (std::isinf(v) && exponent < 0) {
      // A mantissa too long for a double divided back into range: scaled
      // exactly, where dividing the infinity would keep it infinite.
      const std::int64_t magnitude = big.magnitude(exponent);
      if (magnitude > kOverflowMagnitude) v = std::numeric_limits<double>::infinity();
      else if (magnitude < kUnderflowMagnitude) v = 0;
      else v = big.scaled(exponent);
      exponent = 0;
    }
  }
  if (exponent < 0) v = divide_by_power(v, exponent);
  return negative ? -v : v;
}

double string_to_int(wstr::WStr s, std::int32_t radix, bool strict) {
  const std::uint32_t n = s.len();
  std::uint32_t i = skip_whitespace(s, 0);
  bool negative = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  if (radix == 0 || radix == 16) {
    if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
      i += 2;
      radix = 16;
    } else if (radix == 0) {
      radix = 10;
    }
  }
  if (radix < 2 || radix > 36 || i == n) return std::numeric_limits<double>::quiet_NaN();

  auto digit_value = [](std::uint16_t u) -> int {
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'z') return u - 'a' + 10;
    if (u >= 'A' && u <= 'Z') return u - 'A' + 10;
    return 99;
  };
  double value = 0;
  bool any = false;
  while (i < n) {
    const int d = digit_value(s[i]);
    if (d >= radix) break;
    value = value * radix + d;
    any = true;
    ++i;
  }
  if (!any) return std::numeric_limits<double>::quiet_NaN();
  if (strict && skip_whitespace(s, i) != n) return std::numeric_limits<double>::quiet_NaN();
  return negative ? -value : value;
}

std::string shortest_positional(double n) {
  if (n == 0) return "0";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  std::from_chars(sci.data() + e_pos + (sci[e_pos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
  // digits = d0 d1 d2 ... with the point after d0 times 10^exponent.
  const int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

std::string number_to_string(double n) {
  if (std::isnan(n)) return "NaN";
  if (n == 0) return "0";
  if (n < 0) return "-" + number_to_string(-n);
  if (std::isinf(n)) return "Infinity";
  const double p = std::floor(std::log10(n));
  if (p >= -6 && p < 21) return shortest_positional(n);
  // The shortest digits that read back as n, with their own exponent: a
  // mantissa cut and scaled in floating point lands below the true one
  // (1e-10 would read 0.9999999999999999e-10) and no longer reads back.
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e_pos = text.find('e');
  std::string out(text.substr(0, e_pos));
  const std::string_view exponent = text.substr(e_pos + 1);
  out += 'e';
  out += exponent.front() == '-' ? '-' : '+';
  const std::string_view magnitude = exponent.substr(exponent.front() == '-' || exponent.front() == '+' ? 1 : 0);
  out += magnitude.substr(std::min(magnitude.find_first_not_of('0'), magnitude.size() - 1));
  return out;
}

}  // namespace value

std::uint32_t f64_to_u32(double x) {
  if (!std::isfinite(x)) return 0;
  double d = std::fmod(std::trunc(x), 4294967296.0);
  if (d < 0) d += 4294967296.0;
  return static_cast<std::uint32_t>(d);
}

}  // namespace kestrune::avm2
