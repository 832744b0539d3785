// Number, int and uint hooks and natives. Formatting works from the exact
// decimal digits of the double (std::to_chars), never from the C library's
// printf family, so no result depends on the locale.
#include "core/avm2/globals/number.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"

namespace kestrune::avm2 {

namespace number_format {

namespace {

// Enough significant digits to write every double exactly.
constexpr int kExactDigits = 800;

std::string chars(double v, std::chars_format fmt, int precision) {
  std::string buf(kExactDigits + 400, '\0');
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, fmt, precision);
  if (ec != std::errc()) base::fatal("number text does not fit its buffer");
  buf.resize(static_cast<std::size_t>(end - buf.data()));
  return buf;
}

// "d.ddde+XX" as to_chars writes it, with the exponent as scripts see it: no
// leading zeros, "+" for positive, nothing at all for 0.
std::string exponential(double v, std::uint32_t digits) {
  std::string text = chars(v, std::chars_format::scientific, static_cast<int>(digits));
  const std::size_t e = text.find('e');
  int exponent = 0;
  const char* first = text.data() + e + 1;
  if (*first == '+') ++first;
  std::from_chars(first, text.data() + text.size(), exponent);
  text.resize(e);
  if (exponent != 0) text += (exponent < 0 ? "e-" : "e+") + std::to_string(std::abs(exponent));
  return text;
}

std::string shortest(double v) {
  std::string text = value::shortest_positional(v);
  if (std::signbit(v) && text.front() != '-') text.insert(text.begin(), '-');
  return text;
}

// The significant digits of a nonzero number and the decimal exponent of
// the first: d.ddd × 10^exponent.
struct Digits {
  std::string digits;
  int exponent = 0;
  // The exponent of v itself, before a cut that carried into a new digit.
  int uncut_exponent = 0;
};

// `v` cut to p significant digits toward negative infinity. The cut is made
// on the shortest digits that read back as v, the number as scripts write
// it: cutting v × 10^k in floating point lands a unit low when the product
// falls just short of an integer (1.2e25 to two digits would be 1.1e+25).
Digits floor_cut(double v, std::uint32_t p) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e = text.find('e');
  Digits out;
  for (char c : text.substr(0, e))
    if (c != '.') out.digits.push_back(c);
  const char* first = text.data() + e + 1;
  if (*first == '+') ++first;
  std::from_chars(first, text.data() + text.size(), out.exponent);
  out.uncut_exponent = out.exponent;
  if (out.digits.size() <= p) return out;
  const bool dropped_nonzero = out.digits.find_first_not_of('0', p) != std::string::npos;
  out.digits.resize(p);
  if (v < 0 && dropped_nonzero) {
    // Toward negative infinity: the magnitude grows by one unit of the last digit.
    std::size_t i = out.digits.size();
    while (i > 0 && out.digits[i - 1] == '9') out.digits[--i] = '0';
    if (i == 0) {
      out.digits.insert(out.digits.begin(), '1');
      out.digits.pop_back();
      ++out.exponent;
    } else {
      ++out.digits[i - 1];
    }
  }
  return out;
}

std::string precision(double v, std::uint32_t p) {
  // Zero has no digits; its exponent counts as 1.
  if (v == 0) return p <= 1 ? shortest(v) + "e+1" : shortest(v);
  Digits cut = floor_cut(v, p);
  while (cut.digits.size() > 1 && cut.digits.back() == '0') cut.digits.pop_back();
  const std::string sign = v < 0 ? "-" : "";
  if (cut.uncut_exponent >= static_cast<int>(p)) {
    std::string text = sign + cut.digits.substr(0, 1);
    if (cut.digits.size() > 1) text += "." + cut.digits.substr(1);
    return text + "e+" + std::to_string(cut.exponent);
  }
  const std::string kept = sign + cut.digits + "e" +
                           std::to_string(cut.exponent - static_cast<int>(cut.digits.size()) + 1);
  double out = 0;
  std::from_chars(kept.data(), kept.data() + kept.size(), out);
  return shortest(out);
}

}  // namespace

bool digits_in_range(std::uint32_t digits, Mode mode) {
  const std::uint32_t tested = mode == Mode::Precision ? digits - 1 : digits;
  return tested <= 20;
}

std::string format(double value, std::uint32_t digits, Mode mode) {
  switch (mode) {
    case Mode::Exponential:
      if (value == 0) return digits == 0 ? "1e-15" : "0." + std::string(digits, '0') + "e-16";
      return exponential(value, digits);
    case Mode::Fixed:
      if (value == 0) value = 0;  // -0 is written as 0
      return chars(value, std::chars_format::fixed, static_cast<int>(digits));
    case Mode::Precision: return precision(value, digits);
  }
  base::fatal("unknown number format mode");
}

std::string radix_text(double value, std::uint32_t radix) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  double x = std::fabs(value);
  do {
    out.push_back(kDigits[static_cast<std::size_t>(std::fmod(x, radix))]);
    x /= radix;
  } while (x >= 1);
  if (std::signbit(value)) out.push_back('-');
  return {out.rbegin(), out.rend()};
}

}  // namespace number_format

namespace globals {

namespace {}  // namespace

Result<Value> number::call_handler(Context& cx, Value, std::span<const Value> args) {
  if (args.empty()) return Value(0.0);
  if (args[0].is_integer()) return Value(static_cast<double>(args[0].as_integer()));
  if (args[0].is_number()) return args[0];
  return Value(OSTREL_TRY(args[0].coerce_to_number(cx)));
}
Result<Value> number::construct(Context& cx, Value receiver, std::span<const Value> args) {
  return call_handler(cx, receiver, args);
}

namespace {

// The digits are taken as an unsigned 32-bit count, so a negative one fails
// the range test.
Result<Value> convert(Context& cx, double value, std::int32_t digits, number_format::Mode mode) {
  const auto count = static_cast<std::uint32_t>(digits);
  if (!number_format::digits_in_range(count, mode))
    return std::unexpected(error::make_error(cx, ErrorId::NumberPrecisionOutOfRange));
  if (!std::isfinite(value)) return Value(OSTREL_TRY(Value(value).coerce_to_string(cx)));
  return Value(AvmString::new_utf8(cx.mc, number_format::format(value, count, mode)));
}

// What Number's toExponential, toFixed and toPrecision do: the receiver as a
// Number, the digits as int() gives them.
Result<Value> convert_method(Context& cx, Value receiver, std::span<const Value> args, number_format::Mode mode) {
  const double value = receiver.is_numeric() ? receiver.expect_f64() : OSTREL_TRY(receiver.coerce_to_number(cx));
  const Value digits = arg(args, 0);
  return convert(cx, value, digits.is_integer() ? digits.as_integer() : OSTREL_TRY(digits.coerce_to_i32(cx)), mode);
}

}  // namespace

Result<Value> number::_convert(Context& cx, Value, std::span<const Value> args) {
  const auto mode = static_cast<number_format::Mode>(std::clamp(arg(args, 2).expect_i32(), 0, 2));
  return convert(cx, arg(args, 0).expect_f64(), arg(args, 1).expect_i32(), mode);
}

Result<Value> number::to_exponential(Context& cx, Value receiver, std::span<const Value> args) {
  return convert_method(cx, receiver, args, number_format::Mode::Exponential);
}
Result<Value> number::to_fixed(Context& cx, Value receiver, std::span<const Value> args) {
  return convert_method(cx, receiver, args, number_format::Mode::Fixed);
}
Result<Value> number::to_precision(Context& cx, Value receiver, std::span<const Value> args) {
  return convert_method(cx, receiver, args, number_format::Mode::Precision);
}

Result<Value> number::to_string(Context& cx, Value receiver, std::span<const Value> args) {
  const Value radix_value = args.empty() ? Value(10) : args[0];
  const std::int32_t radix = radix_value.is_integer() ? radix_value.as_integer()
                                                      : OSTREL_TRY(radix_value.coerce_to_i32(cx));
  if (radix < 2 || radix > 36) return std::unexpected(error_messages::make_error_1003(cx, radix));
  if (radix == 10) return Value(OSTREL_TRY(receiver.coerce_to_string(cx)));
  const double value = receiver.is_numeric() ? receiver.expect_f64() : OSTREL_TRY(receiver.coerce_to_number(cx));
  if (!std::isfinite(value)) return Value(OSTREL_TRY(Value(value).coerce_to_string(cx)));
  return Value(AvmString::new_utf8(cx.mc, number_format::radix_text(value, static_cast<std::uint32_t>(radix))));
}

Result<Value> number::value_of(Context&, Value receiver, std::span<const Value>) { return receiver; }

Result<Value> int_::call_handler(Context& cx, Value, std::span<const Value> args) {
  if (args.empty()) return Value(std::int32_t{0});
  if (args[0].is_integer()) return args[0];
  return Value(OSTREL_TRY(args[0].coerce_to_i32(cx)));
}
Result<Value> int_::construct(Context& cx, Value receiver, std::span<const Value> args) {
  return call_handler(cx, receiver, args);
}

Result<Value> uint::call_handler(Context& cx, Value, std::span<const Value> args) {
  if (args.empty()) return Value(std::int32_t{0});
  if (args[0].is_integer()) return Value::from_u32(static_cast<std::uint32_t>(args[0].as_integer()));
  return Value::from_u32(OSTREL_TRY(args[0].coerce_to_u32(cx)));
}
Result<Value> uint::construct(Context& cx, Value receiver, std::span<const Value> args) {
  return call_handler(cx, receiver, args);
}

}  // namespace globals

}  // namespace kestrune::avm2
