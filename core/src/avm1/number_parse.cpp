// Text to number: the decimal walk that adds c × 10^k digit by digit (each term
// rounded on its own), and the hexadecimal and octal forms of SWF 6 and later.
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/fatal.hpp"
#include "core/avm1/number.hpp"

namespace kestrune::avm1 {

namespace {

bool is_digit(std::uint16_t u) { return u >= '0' && u <= '9'; }

// Letters of either case count from 10 to 35, so 'f' is 15 in radix 16 but no digit at all in
// radix 10.
std::optional<std::uint32_t> digit_value(std::uint16_t u, std::uint32_t radix) {
  std::uint32_t v;
  if (u >= '0' && u <= '9') v = u - '0';
  else if (u >= 'a' && u <= 'z') v = u - 'a' + 10;
  else if (u >= 'A' && u <= 'Z') v = u - 'A' + 10;
  else return std::nullopt;
  if (v >= radix) return std::nullopt;
  return v;
}

}  // namespace

// The whole text must be digits after one optional sign: empty text, a lone sign, a stray unit or
// a result outside 32 bits gives nullopt. Nothing wraps, and no blanks are skipped.
std::optional<std::int32_t> parse_i32_radix(wstr::WStr text, std::uint32_t radix) {
  if (radix < 2 || radix > 36) [[unlikely]]
    base::fatal(fmt::format("from_str_radix: radix must be between 2 and 36, got {}", radix));
  std::uint32_t i = 0;
  bool negative = false;
  if (!text.is_empty() && (text.unit(0) == '+' || text.unit(0) == '-')) {
    negative = text.unit(0) == '-';
    i = 1;
  }
  if (i >= text.len()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.len(); ++i) {
    auto d = digit_value(text.unit(i), radix);
    if (!d) return std::nullopt;
    // Digits of a negative number are subtracted, "-12" going through -1 to -12, so the lowest
    // 32-bit value is reached without its positive twin. The range test after each digit keeps the
    // 64-bit product from overflowing.
    value = value * radix + (negative ? -static_cast<std::int64_t>(*d) : static_cast<std::int64_t>(*d));
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
      return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

// Works in two passes: the first counts digits and checks the form, the second starts again at the
// first digit and adds the terms, since the power of the first digit is known only after counting.
double parse_float_prefix(wstr::WStr text, bool strict) {
  const std::uint32_t n = text.len();
  std::uint32_t i = 0;
  while (i < n) {
    const std::uint16_t u = text.unit(i);
    if (u != 9 && u != 10 && u != 13 && u != 32) break;
    ++i;
  }
  bool negative = false;
  if (i < n && text.unit(i) == '-') {
    negative = true;
    ++i;
  } else if (i < n && text.unit(i) == '+') {
    ++i;
  }
  const std::uint32_t start = i;
  std::uint32_t int_digits = 0;
  while (i < n && is_digit(text.unit(i))) {
    ++int_digits;
    ++i;
  }
  bool dot = false;
  std::uint32_t frac_digits = 0;
  if (i < n && text.unit(i) == '.') {
    dot = true;
    ++i;
    while (i < n && is_digit(text.unit(i))) {
      ++frac_digits;
      ++i;
    }
  }
  // A dot alone is enough to pass, so "." gives 0 while "" or "-" gives NaN.
  if (int_digits == 0 && frac_digits == 0 && !dot) return std::numeric_limits<double>::quiet_NaN();
  std::uint32_t exponent = 0;
  if (i < n && (text.unit(i) == 'e' || text.unit(i) == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < n && text.unit(i) == '-') {
      exp_negative = true;
      ++i;
    } else if (i < n && text.unit(i) == '+') {
      ++i;
    }
    std::uint32_t value = 0;
    while (i < n && is_digit(text.unit(i))) {
      value = value * 10 + (text.unit(i) - '0');
      ++i;
    }
    // The negative exponent is kept as its unsigned wrap; the unsigned sum below wraps it back,
    // which avoids signed overflow.
    exponent = exp_negative ? 0u - value : value;
  }
  // Strict reading turns "12px" into NaN; otherwise the tail is ignored and the result is 12.
  if (strict && i != n) return std::numeric_limits<double>::quiet_NaN();

  // The power of ten of the first digit. For "12.5e1" it is 2 - 1 + 1 = 2, giving 100 + 20 + 5 =
  // 125; for ".5" it is -1, giving 0.5.
  std::int32_t k = static_cast<std::int32_t>(int_digits - 1u + exponent);
  double sum = 0;
  // A dot is passed over without lowering k. The first unit that is neither digit nor dot, such as
  // the 'e', ends the sum.
  for (std::uint32_t j = start; j < n; ++j) {
    const std::uint16_t u = text.unit(j);
    if (is_digit(u)) {
      sum += scale_by_power_of_ten(static_cast<double>(u - '0'), k);
      k = static_cast<std::int32_t>(static_cast<std::uint32_t>(k) - 1u);
    } else if (u != '.') {
      break;
    }
  }
  return negative ? -sum : sum;
}

double string_to_f64(wstr::WStr text, std::uint8_t swf_version) {
  if (swf_version >= 6) {
    wstr::WStr s = text;
    if (!s.is_empty() && (s.unit(0) == '+' || s.unit(0) == '-')) s = s.slice_from(1);
    if (!s.is_empty() && s.unit(0) == '0') {
      if (s.len() > 1 && (s.unit(1) == 'x' || s.unit(1) == 'X')) {
        auto v = wstr::parse_i32_wrapping(text.slice_from(2), 16);
        return v ? static_cast<double>(*v) : std::numeric_limits<double>::quiet_NaN();
      }
      // A leading zero means octal only when each later unit is 0 to 7: "010" is read in radix 8,
      // while "09" and "0.5" fall through to the decimal walk.
      bool octal = true;
      for (std::uint32_t i = 1; i < s.len(); ++i) {
        const std::uint16_t u = s.unit(i);
        if (u < '0' || u > '7') {
          octal = false;
          break;
        }
      }
      if (octal) {
        auto v = wstr::parse_i32_wrapping(text, 8);
        return v ? static_cast<double>(*v) : std::numeric_limits<double>::quiet_NaN();
      }
    }
  }
  const double r = parse_float_prefix(text, swf_version >= 5);
  // Up to version 4, text without a number counts as 0; from version 5 the NaN is kept.
  if (swf_version <= 4 && std::isnan(r)) return 0;
  return r;
}

}  // namespace kestrune::avm1
