// Number text: at most 15 significant digits, rounded digit by digit with a
// carry guard in front of the first digit.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/avm1/coercion.hpp"
#include "core/avm1/number.hpp"

namespace kestrune::avm1 {

// Squares b once per bit of the power, so 10^5 (binary 101) is applied as 10 and then 10^4.
// Negative powers divide, because 10 is exact in binary and 0.1 is not.
double scale_by_power_of_ten(double x, std::int32_t p) {
  if (p == 0) return x;
  // Negated as unsigned, so the lowest 32-bit power has a magnitude too.
  std::uint32_t q = p < 0 ? 0u - static_cast<std::uint32_t>(p) : static_cast<std::uint32_t>(p);
  double b = 10.0;
  while (q != 0) {
    if (q & 1u) {
      if (p > 0) x *= b;
      else x /= b;
    }
    b *= b;
    q >>= 1;
  }
  return x;
}

// NaN and both ends are settled before the cast, because casting a double outside the integer's
// range is undefined.
std::int32_t f64_to_saturating_i32(double n) {
  if (std::isnan(n)) return 0;
  if (n >= 2147483647.0) return 2147483647;
  if (n <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(n);
}

namespace {

// The decimal exponent estimate of a positive finite number.
std::int32_t exponent_estimate(double d) {
  auto field = [](double v) { return static_cast<std::int32_t>((std::bit_cast<std::uint64_t>(v) >> 52) & 0x7FF); };
  std::int32_t e2 = field(d);
  // A subnormal has an exponent field of 0, so it is first scaled by 2^54 into the normal range;
  // 1077 is the bias 1023 plus those 54.
  e2 = e2 != 0 ? e2 - 1023 : field(d * 18014398509481984.0 /* 2^54 */) - 1077;
  // Multiplies by log10(2): 123.456 has binary exponent 6, and 1.806 rounds to 2. The result can
  // miss by one, which write_positive corrects.
  return static_cast<std::int32_t>(std::round(e2 * 0.301029995663981));
}

// Hands out decimal digits from the front of m_: 1.25 gives '1' and leaves 2.5, then gives '2' and
// leaves 5. m_ must start from 0 up to but not including 10, or the first character is no digit.
class DigitWriter {
public:
  explicit DigitWriter(double m) : m_(m) {}
  char next() {
    const std::int32_t k = f64_to_saturating_i32(m_);
    m_ = (m_ - k) * 10.0;
    return static_cast<char>('0' + k);
  }
  std::int32_t peek() const { return f64_to_saturating_i32(m_); }

private:
  double m_;
};

// Adds one to the last place and carries leftwards through nines, stepping over the dot: "09.99"
// becomes "10.00". Without a leading '0' to take the carry, "9.99" becomes "0.00", which
// write_positive recognises later.
void round_up(std::string& buf) {
  for (std::size_t i = buf.size(); i-- > 0;) {
    char& c = buf[i];
    if (c == '.') continue;
    if (c == '9') {
      c = '0';
      continue;
    }
    ++c;
    return;
  }
}

// Scales d to one digit before the dot, lays out 15 digits with zeros in front, rounds, then
// trims. 1234.5 has n = 3 and m = 1.2345, is laid out as "01234.5" plus zeros, and ends as
// "1234.5".
void write_positive(std::string& out, double d) {
  std::int32_t n = exponent_estimate(d);
  double m = scale_by_power_of_ten(d, -n);
  // An estimate one too high shows as a leading 0: 9.5 is estimated at 1, scales to 0.95, and is
  // scaled again from d with n = 0, so no rounding error piles up.
  if (f64_to_saturating_i32(m) == 0) {
    --n;
    m = scale_by_power_of_ten(d, -n);
  }
  if (f64_to_saturating_i32(m) >= 10) {
    ++n;
    m = scale_by_power_of_ten(d, -n);
  }

  DigitWriter digits(m);
  std::string buf;
  buf.reserve(25);
  auto put_digits = [&](std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) buf.push_back(digits.next());
  };
  if (n >= 15) {
    put_digits(1);
    buf.push_back('.');
    put_digits(14);
  } else if (n >= 0) {
    buf.push_back('0');
    put_digits(n + 1);
    buf.push_back('.');
    put_digits(14 - n);
    // Zero tells the end of the function that no exponent is to be written.
    n = 0;
  } else if (n >= -5) {
    buf.append("00.");
    // The second '0' of "00." is the printed one and the first takes a carry. With n = -3 two more
    // zeros follow the dot, as in 0.00123.
    buf.append(static_cast<std::size_t>(-n - 1), '0');
    put_digits(15);
    n = 0;
  } else {
    buf.push_back('0');
    put_digits(1);
    buf.push_back('.');
    put_digits(14);
  }
  // The sixteenth digit decides, and 5 rounds up.
  if (digits.peek() >= 5) round_up(buf);

  while (!buf.empty() && buf.back() == '0') buf.pop_back();
  if (!buf.empty() && buf.back() == '.') buf.pop_back();

  if (n != 0) {
    const std::size_t first = buf.find_first_not_of('0');
    buf.erase(0, first == std::string::npos ? buf.size() : first);
    // Nothing but zeros is left when 9.99… carried out of its first digit; the value is then 1
    // with the next higher exponent.
    if (buf.empty()) {
      buf.push_back('1');
      ++n;
    } else if (buf.size() > 1 && buf.find_first_not_of('0', 1) == std::string::npos) {
      // A carry into the guard zero leaves "10", which becomes "1" with the exponent raised by
      // one.
      n += static_cast<std::int32_t>(buf.size() - 1);
      buf.resize(1);
    }
    out.append(buf);
    out.push_back('e');
    out.push_back(n < 0 ? '-' : '+');
    out.append(fmt::format_int(n < 0 ? -static_cast<std::int64_t>(n) : n).c_str());
    return;
  }
  // Drops the unused carry guard, "01234.5" to "1234.5" and "00.5" to "0.5", but keeps the zero
  // directly before a dot.
  if (buf.size() >= 2 && buf[0] == '0' && buf[1] != '.') buf.erase(0, 1);
  out.append(buf);
}

bool is_whole_i32(double x) { return x >= -2147483648.0 && x <= 2147483647.0 && x == std::trunc(x); }

}  // namespace

std::string number_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  // Negative zero compares equal to 0 and so loses its sign here.
  if (x == 0) return "0";
  if (is_whole_i32(x)) return fmt::format_int(static_cast<std::int64_t>(x)).str();
  std::string out;
  out.reserve(25);
  if (x < 0) {
    out.push_back('-');
    x = -x;
  }
  write_positive(out, x);
  return out;
}

AvmString number_to_string(StringContext& sc, double x) {
  const CommonStrings& common = sc.common();
  if (std::isnan(x)) return common.str_NaN();
  if (std::isinf(x)) return x > 0 ? common.str_Infinity() : common.str_minus_Infinity();
  // Below 1e9 a whole number has at most nine digits, which fits the ten-character buffer and a
  // 32-bit integer. Negative, fractional and larger numbers go through number_text and are not
  // interned.
  if (x >= 0 && x < 1e9 && x == std::trunc(x)) {
    const auto n = static_cast<std::uint32_t>(x);
    if (n < AvmStringInterner::kIndexNames) return sc.interner.index_name(sc.mc, n);
    // Whole numbers are mostly array indices and loop counters: interned, a
    // script that indexes an array in a loop finds the key's string instead
    // of allocating a new one at every step.
    char digits[10];
    const auto end = fmt::format_to(digits, "{}", n);
    return sc.interner.intern_wstr(sc.mc, wstr::WStr::from_latin1(std::string_view(digits, end)));
  }
  return AvmString::new_utf8_cow(sc.mc, number_text(x));
}

}  // namespace kestrune::avm1
