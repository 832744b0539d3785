// Number parsing of engine strings.
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "base/fatal.hpp"
#include "wstr/parse.hpp"

namespace wstr {
namespace {

// Compares units with the characters of text exactly, without case folding. The lengths must
// match, so a prefix is not enough.
bool equals_ascii(WStr s, std::string_view text) {
  if (s.len() != text.size()) return false;
  for (std::uint32_t i = 0; i < s.len(); ++i)
    if (s.unit(i) != static_cast<unsigned char>(text[i])) return false;
  return true;
}

bool is_digit(std::uint16_t u) { return u >= '0' && u <= '9'; }

// Checks the decimal form: [sign] digits [. digits] [(e|E) [sign] digits], with
// at least one mantissa digit. Gives the decimal exponent of the leading
// non-zero digit (saturated), used when the value is out of the double range.
bool decimal_form(WStr s, bool& mantissa_zero, std::int64_t& magnitude) {
  const std::uint32_t n = s.len();
  std::uint32_t i = 0;
  if (i < n && (s.unit(i) == '+' || s.unit(i) == '-')) ++i;
  std::uint32_t digits = 0;
  std::int64_t int_digits_after_first_nonzero = 0;
  std::int64_t leading_zero_fraction = 0;
  bool seen_nonzero = false;
  for (; i < n && is_digit(s.unit(i)); ++i, ++digits) {
    // Leading zeros do not count towards the magnitude: "00120" leaves the counter at 3.
    if (s.unit(i) != '0') seen_nonzero = true;
    if (seen_nonzero) ++int_digits_after_first_nonzero;
  }
  if (i < n && s.unit(i) == '.') {
    ++i;
    for (; i < n && is_digit(s.unit(i)); ++i, ++digits) {
      // Only zeros ahead of the first non-zero digit shift the magnitude; later fraction digits do
      // not matter for it.
      if (!seen_nonzero) {
        if (s.unit(i) != '0') seen_nonzero = true;
        else ++leading_zero_fraction;
      }
    }
  }
  // One digit on either side of the point will do: "5." and ".5" pass, while "." and "e5" fail.
  if (digits == 0) return false;
  std::int64_t exponent = 0;
  if (i < n && (s.unit(i) == 'e' || s.unit(i) == 'E')) {
    ++i;
    bool negative = false;
    // The increment inside the condition's statement consumes the sign, whether it is plus or
    // minus.
    if (i < n && (s.unit(i) == '+' || s.unit(i) == '-')) negative = s.unit(i++) == '-';
    // Rejects an exponent without digits, such as "1e" or "1e+".
    if (i == n) return false;
    // The clamp keeps a long exponent from overflowing while its remaining digits are still
    // checked.
    for (; i < n && is_digit(s.unit(i)); ++i)
      exponent = std::min<std::int64_t>(exponent * 10 + (s.unit(i) - '0'), 1'000'000'000);
    if (negative) exponent = -exponent;
  }
  if (i != n) return false;
  mantissa_zero = !seen_nonzero;
  // The power of ten of the leading non-zero digit: "120" gives 3 - 1 = 2, and "0.05" gives -(1 +
  // 1) = -2. With "0.05e400" the result is 398. For an all-zero mantissa the number means nothing,
  // so mantissa_zero has to be looked at first.
  magnitude = (int_digits_after_first_nonzero > 0 ? int_digits_after_first_nonzero - 1 : -(leading_zero_fraction + 1)) +
              exponent;
  return true;
}

// A radix out of range is treated as a caller's error and goes to base::fatal, not into the parse
// result. The upper limit of 36 is the ten digits plus 26 letters.
void check_radix(std::uint32_t radix) {
  if (radix < 2 || radix > 36)
    base::fatal(fmt::format("from_str_radix: radix must be between 2 and 36, got {}", radix));
}

// The digit value of a unit, or a value >= radix when it is no digit.
std::uint32_t digit_value(std::uint16_t u) {
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'z') return u - 'a' + 10;
  if (u >= 'A' && u <= 'Z') return u - 'A' + 10;
  // Above the largest radix, so the callers' single test d >= radix rejects both foreign units and
  // digits too large for the radix.
  return 99;
}

// Accepts a leading plus but no minus, which digit_value turns into 99. An empty string or a lone
// "+" is an error.
template <class T>
base::Result<T, ParseIntError> parse_unsigned(WStr s, std::uint32_t radix) {
  check_radix(radix);
  std::uint32_t i = 0;
  if (!s.is_empty() && s.unit(0) == '+') i = 1;
  if (i == s.len()) return std::unexpected(ParseIntError{});
  T value = 0;
  for (; i < s.len(); ++i) {
    const std::uint32_t d = digit_value(s.unit(i));
    if (d >= radix) return std::unexpected(ParseIntError{});
    // Overflow is an error here, not a wrap. For 32 bits, "4294967296" reaches 4294967290 after
    // the multiplication, and adding 6 goes past 4294967295.
    if (__builtin_mul_overflow(value, static_cast<T>(radix), &value) ||
        __builtin_add_overflow(value, static_cast<T>(d), &value))
      return std::unexpected(ParseIntError{});
  }
  return value;
}

}  // namespace

base::Result<double, ParseFloatError> WStr::parse_f64() const {
  // Exactly these spellings, case-sensitive.
  if (equals_ascii(*this, "NaN")) return std::numeric_limits<double>::quiet_NaN();
  if (equals_ascii(*this, "inf")) return std::numeric_limits<double>::infinity();
  // Four units are a sign plus one of the three-letter names. The sign of a NaN is dropped.
  if (len() == 4 && (unit(0) == '+' || unit(0) == '-')) {
    const WStr rest = slice_from(1);
    if (equals_ascii(rest, "NaN")) return std::numeric_limits<double>::quiet_NaN();
    if (equals_ascii(rest, "inf"))
      return unit(0) == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  // Turns away all units outside this small ASCII set, so the later narrowing to char loses
  // nothing.
  for (std::uint16_t u : *this) {
    if (!(is_digit(u) || u == '+' || u == '-' || u == '.' || u == 'e' || u == 'E'))
      return std::unexpected(ParseFloatError{});
  }
  bool mantissa_zero = false;
  std::int64_t magnitude = 0;
  if (!decimal_form(*this, mantissa_zero, magnitude)) return std::unexpected(ParseFloatError{});

  // Every unit is now ASCII: a narrow string is converted in place.
  std::string copy;
  const char* first;
  const char* last;
  if (!is_wide()) {
    first = reinterpret_cast<const char*>(narrow().data());
  } else {
    copy.reserve(len());
    for (std::uint16_t u : wide()) copy.push_back(static_cast<char>(u));
    first = copy.data();
  }
  last = first + len();
  // Reading *first is valid because decimal_form has required at least one digit.
  const bool negative = *first == '-';
  // from_chars does not accept a leading plus, so either sign is skipped here and a minus is
  // applied to the result.
  if (*first == '+' || *first == '-') ++first;
  double value = 0;
  auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // from_chars leaves value untouched and does not say in which direction the range was missed, so
  // the magnitude decides: "1e400" gives infinity and "1e-400" gives zero.
  if (ec == std::errc::result_out_of_range) {
    value = (!mantissa_zero && magnitude > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != last) {
    return std::unexpected(ParseFloatError{});
  }
  // Negating at the end also keeps the sign of zero, so "-0" gives -0.0.
  return negative ? -value : value;
}

// Unlike parse_unsigned, it takes either sign and reduces the value modulo 2^32 instead of
// failing: "4294967295" in radix 10 gives -1.
base::Result<std::int32_t, ParseIntError> parse_i32_wrapping(WStr s, std::uint32_t radix) {
  check_radix(radix);
  std::uint32_t i = 0;
  bool negative = false;
  if (!s.is_empty() && (s.unit(0) == '+' || s.unit(0) == '-')) {
    negative = s.unit(0) == '-';
    i = 1;
  }
  if (i == s.len()) return std::unexpected(ParseIntError{});
  std::uint32_t value = 0;  // two's complement, wrapping
  for (; i < s.len(); ++i) {
    const std::uint32_t d = digit_value(s.unit(i));
    if (d >= radix) return std::unexpected(ParseIntError{});
    // Subtracting each digit builds the negative value directly; unsigned arithmetic makes the
    // wrap well defined. For "-1", 0 * 10 - 1 is 0xFFFFFFFF, which converts to -1.
    value = negative ? value * radix - d : value * radix + d;
  }
  return static_cast<std::int32_t>(value);
}

base::Result<std::uint32_t, ParseIntError> parse_u32_radix(WStr s, std::uint32_t radix) {
  return parse_unsigned<std::uint32_t>(s, radix);
}

base::Result<std::uint64_t, ParseIntError> parse_usize_radix(WStr s, std::uint32_t radix) {
  return parse_unsigned<std::uint64_t>(s, radix);
}

}  // namespace wstr
