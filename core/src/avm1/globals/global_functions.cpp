/*
 * Implements global script functions: escaping and unescaping, number parsing, number tests,
 * tracing and timers. global_function picks one of five by index, converts the arguments with the
 * running activation, and hands plain text to the code that does the work. A conversion that fails
 * ends the call through OSTREL_TRY, before any output or timer is made. set_interval and
 * set_timeout share make_timer, and the number it returns is what clear_interval takes to remove
 * the timer from the player's Timers.
 */
#include "core/avm1/globals/global_functions.hpp"

#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/number.hpp"
#include "core/avm1/script_object.hpp"
#include "core/runtime/timers.hpp"

namespace kestrune::avm1::globals {

namespace {

constexpr std::string_view kTarget = "kestrune_core::avm1::globals";

std::string utf8_of(AvmString s) { return s.as_wstr().to_utf8_lossy().into_string(); }

AvmString from_bytes(Activation& activation, std::string_view bytes) {
  return AvmString::new_utf8_bytes(activation.mc(),
                                   std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool is_hex_lower_or_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool is_hex_upper(char c) { return c >= 'A' && c <= 'F'; }
// The caller must pass a hex digit; any other character falls through to the uppercase formula and
// gives a meaningless number.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Letters count on from 10 in either case, so 'f' is 15: a digit in radix 16 but not in radix 15.
std::optional<std::uint32_t> digit_value(std::uint16_t unit, std::uint32_t radix) {
  if (unit > 255) return std::nullopt;
  std::uint32_t d;
  if (unit >= '0' && unit <= '9') d = unit - '0';
  else if (unit >= 'a' && unit <= 'z') d = unit - 'a' + 10;
  else if (unit >= 'A' && unit <= 'Z') d = unit - 'A' + 10;
  else return std::nullopt;
  return d < radix ? std::optional(d) : std::nullopt;
}

// Starts at index 1 because parse_int has already checked unit 0, which may be a sign: "-017"
// passes and "019" does not.
bool is_octal_tail(wstr::WStr s) {
  for (std::uint32_t i = 1; i < s.len(); ++i)
    if (s[i] < '0' || s[i] > '7') return false;
  return true;
}

// Accepts (function, interval, extras) or (object, method name, interval, extras). Whether the
// first argument is a function decides which form applies, and so where the interval stands.
Result<Value> make_timer(Activation& activation, std::span<const Value> args, bool is_timeout) {
  if (args.empty() || !args[0].is_object()) return Value();
  const Object first = args[0].as_object_unchecked();
  const bool function_form = as_function(first).has_value();
  const std::size_t interval_at = function_form ? 1 : 2;
  const Value interval = args::at(args, interval_at);
  std::optional<AvmString> method;
  // The name is converted before the interval is checked, so a script's own toString runs even
  // when the interval turns out to be missing.
  if (!function_form) method = OSTREL_TRY(args::at(args, 1).to_string(activation));
  if (interval.is_undefined()) return Value();
  const double ms = OSTREL_TRY(interval.to_number(activation));
  // A NaN or infinite interval has no integer form and gets the minimum delay; the next line
  // raises smaller delays to the same minimum.
  std::int32_t delay = std::isfinite(ms) ? args::to_int32(ms) : Timers::kMinDelayMs;
  if (delay <= Timers::kMinDelayMs) delay = Timers::kMinDelayMs;
  Timers* timers = activation.context().player.timers();
  if (!timers) return Value();
  std::vector<Value> extra;
  // For setInterval(f, 100, a, b) interval_at is 1, so the extras start at index 2 and hold a and
  // b.
  if (args.size() > interval_at + 1) extra.assign(args.begin() + interval_at + 1, args.end());
  TimerCallback callback;
  callback.kind = function_form ? TimerCallbackKind::Avm1Function : TimerCallbackKind::Avm1Method;
  callback.target = gc::Gc<gc::Object>(activation.mc().make<TimerTarget>(Value(first), std::move(extra)));
  callback.method = method;
  return Value(static_cast<double>(timers->add_timer(std::move(callback), delay, is_timeout)));
}

}  // namespace

// Works on UTF-8 bytes, not characters: a space becomes "%20", and a character of two bytes
// becomes two escapes.
std::string escape_bytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    // char may be signed; without the cast a byte from 0x80 up could give a negative index into
    // kHex.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

// need counts the hex digits still owed to the last '%', and pending holds those read so far.
// "a%20b+c" gives "a b c". An escape cut off by the end of the input writes nothing.
std::string unescape_bytes(std::string_view bytes) {
  std::string out;
  std::string pending;
  int need = 0;
  for (const char c : bytes) {
    if (c == '%') {
      need = 2;
    } else if (is_hex_lower_or_digit(c) || (is_hex_upper(c) && need > 0)) {
      if (need > 0) {
        pending.push_back(c);
        if (--need == 0) {
          unsigned value = 0;
          for (const char p : pending) value = value * 16 + static_cast<unsigned>(hex_value(p));
          // A new '%' resets need but keeps pending, so more than two digits can gather: "%4%41"
          // collects 441, which is over 255 and writes nothing.
          if (value <= 255) out.push_back(static_cast<char>(value));
          pending.clear();
        }
      } else {
        out.push_back(c);
      }
    } else if (need > 0) {
      // A character that is no hex digit cancels the escape and is itself dropped: "%4g1" gives
      // "1".
      pending.clear();
      need = 0;
    } else if (c == '+') {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Chooses a base from the prefix and the radix, then reads digits until one does not fit: "12px"
// gives 12, "0x1F" gives 31, "010" gives 8 and "019" gives 19.
double parse_int(wstr::WStr s, std::optional<double> radix_arg) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  std::optional<std::uint32_t> radix;
  if (radix_arg) {
    if (!std::isfinite(*radix_arg)) return kNaN;
    const std::uint32_t r = args::to_uint32(*radix_arg);
    if (r < 2 || r > 36) return kNaN;
    radix = r;
  }
  // Reading past the end yields 0, which matches no prefix character, so short strings need no
  // length checks below.
  auto unit = [&](std::uint32_t i) -> std::uint16_t { return s.get(i).value_or(0); };
  const bool signed_hex = (unit(0) == '+' || unit(0) == '-') && unit(1) == '0' && (unit(2) == 'x' || unit(2) == 'X');
  std::uint32_t pos = 0;
  std::uint32_t base;
  bool skip_sign_only = false;
  if (signed_hex) {
    // After a sign, "0x" is not skipped as a prefix but read as digits. 'x' is worth 33, so it
    // counts as a digit only from radix 34 up.
    if (!radix || *radix < 34) return kNaN;
    base = *radix;
    skip_sign_only = true;
  } else if (unit(0) == '0' && (unit(1) == 'x' || unit(1) == 'X')) {
    pos = 2;
    base = radix.value_or(16);
  } else if (!radix && (unit(0) == '0' || ((unit(0) == '+' || unit(0) == '-') && unit(1) == '0')) && is_octal_tail(s)) {
    base = 8;
  } else {
    base = radix.value_or(10);
  }
  auto is_space = [](std::uint16_t u) { return u == '\t' || u == '\n' || u == '\r' || u == ' '; };
  while (pos < s.len() && is_space(s[pos])) ++pos;
  bool negative = false;
  if (pos < s.len() && (s[pos] == '-' || s[pos] == '+')) {
    // With a signed "0x" the sign is passed over but not applied: "-0x1" in radix 36 gives 33 * 36
    // + 1 = 1189.
    negative = s[pos] == '-' && !skip_sign_only;
    ++pos;
  }
  if (pos >= s.len() || !digit_value(s[pos], base)) return kNaN;
  double value = 0;
  for (; pos < s.len(); ++pos) {
    const auto d = digit_value(s[pos], base);
    if (!d) break;
    // The sum is a double, so long inputs lose precision instead of wrapping round.
    value = value * base + *d;
  }
  return negative ? -value : value;
}

// The index must agree with the indexed_method rows in global_table.hpp: 0 escape, 1 unescape, 2
// parseInt, 3 parseFloat. Index 4 traces, and alone goes on without arguments.
Result<Value> global_function(Activation& activation, Object, std::span<const Value> args, std::uint16_t index) {
  if (index > 4) return Value();
  if (args.empty() && index != 4) return Value();
  const Value arg = args::at(args, 0);
  switch (index) {
    case 0: return Value(from_bytes(activation, escape_bytes(utf8_of(OSTREL_TRY(arg.to_string(activation))))));
    case 1: return Value(from_bytes(activation, unescape_bytes(utf8_of(OSTREL_TRY(arg.to_string(activation))))));
    case 2: {
      std::optional<double> radix;
      // The radix is converted before the string, an order that scripts can observe through their
      // own conversion methods.
      if (args.size() > 1) radix = OSTREL_TRY(args[1].to_number(activation));
      const AvmString s = OSTREL_TRY(arg.to_string(activation));
      return Value(parse_int(s.as_wstr(), radix));
    }
    case 3: {
      const AvmString s = OSTREL_TRY(arg.to_string(activation));
      return Value(parse_float_prefix(s.as_wstr(), false));
    }
    default: {
      std::string text = utf8_of(OSTREL_TRY(arg.to_string(activation)));
      for (char& c : text)
        if (c == '\r') c = '\n';
      activation.context().player.avm_trace(text);
      return Value();
    }
  }
}

Result<Value> is_nan(Activation& activation, Object, std::span<const Value> args) {
  if (args.empty()) return Value(true);
  return Value(std::isnan(OSTREL_TRY(args[0].to_number(activation))));
}

Result<Value> is_finite(Activation& activation, Object, std::span<const Value> args) {
  if (args.empty()) return Value(false);
  return Value(std::isfinite(OSTREL_TRY(args[0].to_number(activation))));
}

Result<Value> update_after_event(Activation& activation, Object, std::span<const Value>) {
  activation.context().player.request_render();
  return Value();
}

Result<Value> get_nan(Activation& activation, Object, std::span<const Value>) {
  if (activation.swf_version() < 5) return Value();
  return Value(std::numeric_limits<double>::quiet_NaN());
}

Result<Value> get_infinity(Activation& activation, Object, std::span<const Value>) {
  if (activation.swf_version() < 5) return Value();
  return Value(std::numeric_limits<double>::infinity());
}

Result<Value> set_interval(Activation& activation, Object, std::span<const Value> args) {
  return make_timer(activation, args, false);
}

Result<Value> set_timeout(Activation& activation, Object, std::span<const Value> args) {
  return make_timer(activation, args, true);
}

// Also serves clearTimeout. Timers is compared by size before and after, so an unknown id is
// logged and otherwise ignored.
Result<Value> clear_interval(Activation& activation, Object, std::span<const Value> args) {
  const double n = OSTREL_TRY(args::at(args, 0).to_number(activation));
  const std::uint32_t id = args::to_uint32(n);
  Timers* timers = activation.context().player.timers();
  const std::size_t before = timers ? timers->size() : 0;
  if (timers) timers->remove_timer(static_cast<std::int32_t>(id));
  if (!timers || timers->size() == before) base::log::info(kTarget, "clearInterval: Timer {} does not exist", id);
  return Value();
}

}  // namespace kestrune::avm1::globals
