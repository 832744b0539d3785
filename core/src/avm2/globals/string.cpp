// String natives: positions, pieces, case and character codes. Pieces of the
// receiver share its buffer; new text is built narrow until a unit of 256 or
// more is added.
#include "core/avm2/globals/string.hpp"

#include <cmath>
#include <limits>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/regexp.hpp"
#include "wstr/ops.hpp"
#include "wstr/utils.hpp"

namespace kestrune::avm2 {

namespace string_build {

// Implements the String natives that need no pattern, plus the string_build helpers that make or
// grow text under limits. A typical native turns the receiver into text, turns its numeric
// arguments into unit positions no greater than the length, and cuts the result out with piece.
// The builders check the length limit first and the memory budget second, and return an
// OutOfMemory error before any text is added. Positions count 16-bit units, so a character stored
// as a surrogate pair takes two.
Result<AvmString> concat(Context& cx, AvmString left, AvmString right) {
  if (std::uint64_t{left.len()} + right.len() > wstr::WStr::MAX_LEN) [[unlikely]]
    return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
  // An arena already past its budget refuses even a join that takes no
  // new buffer; the common one (a string grown by a short piece in place)
  // then needs no more.
  if (!cx.mc.reserve(0)) [[unlikely]]
    return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
  // Tried before the larger reservation, since a join that needs no buffer should not be charged
  // for one.
  if (auto joined = AvmString::concat_without_buffer(cx.mc, left, right)) return *joined;
  // The new text counts against the memory budget before it is made.
  if (!cx.mc.reserve(AvmString::concat_buffer_bytes(left, right))) [[unlikely]]
    return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
  return AvmString::concat(cx.mc, left, right);
}

Result<void> append(Context& cx, wstr::WString& out, wstr::WStr units) {
  // The sum is taken in 64 bits, so two large lengths cannot wrap around and slip under the limit.
  if (std::uint64_t{out.len()} + units.len() > wstr::WStr::MAX_LEN) [[unlikely]]
    return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
  // A unit is charged as two bytes when either side is wide: 10 wide units reserve 20 bytes, 10
  // narrow units added to narrow text reserve 10.
  if (!cx.mc.reserve(std::size_t{units.len()} << (out.is_wide() || units.is_wide() ? 1 : 0))) [[unlikely]]
    return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
  out.push_str(units);
  return {};
}

// Meant to be called from loops that may run long: once the limit has expired it yields an
// internal error, which the caller must pass on to stop the script.
Result<void> poll_time_limit(Context& cx) {
  if (cx.avm2.time_limit.expired(cx.mc)) [[unlikely]]
    return std::unexpected(Error::internal_from_str(cx.avm2.time_limit.stop_message(cx.mc)));
  return {};
}

}  // namespace string_build

namespace globals::string {

namespace {

Result<AvmString> receiver_string(Context& cx, const Value& receiver) {
  // A String is used directly; any other receiver is converted, which can fail, so callers must
  // pass the error on.
  if (receiver.is_string()) return receiver.as_string();
  return receiver.coerce_to_string(cx);
}

double number_arg(std::span<const Value> args, std::size_t i, double fallback) {
  if (i >= args.size()) return fallback;
  return args[i].expect_f64();
}

// A String argument: its text, or none for null.
std::optional<AvmString> string_arg(Context& cx, std::span<const Value> args, std::size_t i) {
  // A missing argument is searched for as the text "undefined", while a present one that is not a
  // String gives none, which index_of and last_index_of answer with -1.
  if (i >= args.size()) return cx.intern("undefined");
  if (args[i].is_string()) return args[i].as_string();
  return std::nullopt;
}

// The fraction dropped and the value saturated to the unsigned 64-bit range
// (NaN 0).
std::uint64_t truncated(double d) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also lands
  // here.
  if (!(d > 0)) return 0;
  // Converting 2^64 or more to a 64-bit integer is undefined in C++, so such values, infinity
  // included, are saturated first.
  if (d >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(d);
}

std::uint32_t capped(double d, std::uint32_t len) {
  // The minimum is taken in 64 bits before narrowing. With length 5, 4294967298 gives 5; narrowed
  // first it would have become 2.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(truncated(d), len));
}

// A bound of slice (and the start of substr): negative values count from the end.
std::uint32_t slice_bound(double d, std::uint32_t len) {
  if (d <= -1) {
    if (std::isinf(d)) return 0;
    // The fraction goes before counting back: with length 5, -2.7 becomes -2 and gives 3, while -9
    // falls before the start and gives 0. Values between -1 and 0 never get here and end up as 0
    // through capped.
    const double from_end = static_cast<double>(len) + std::trunc(d);
    return from_end <= 0 ? 0 : static_cast<std::uint32_t>(from_end);
  }
  if (std::isinf(d)) return len;
  return capped(d, len);
}

// A bound of substring: negatives and NaN are 0.
std::uint32_t substring_bound(double d, std::uint32_t len) {
  if (std::isinf(d) && d > 0) return len;
  return capped(d, len);
}

Value piece(Context& cx, AvmString s, std::uint32_t start, std::uint32_t end) {
  StringContext sc = cx.strings();
  return Value(AvmString::substring(sc, s, start, end));
}

template <class Map>
Result<Value> map_units(Context& cx, const Value& receiver, Map map) {
  const AvmString s = OSTREL_TRY(receiver_string(cx, receiver));
  wstr::WString out = wstr::WString::with_capacity(s.len(), false);
  for (const std::uint16_t u : s.as_wstr()) out.push_unit(map(u));
  return Value(AvmString::from_wstring(cx.mc, std::move(out)));
}

}  // namespace

Result<Value> call_handler(Context& cx, Value, std::span<const Value> args) {
  // Only a call without arguments gives the empty string; an explicit undefined is converted like
  // any other value.
  if (args.empty()) return Value(cx.common().empty_string());
  return Value(OSTREL_TRY(args[0].coerce_to_string(cx)));
}

Result<Value> construct(Context& cx, Value receiver, std::span<const Value> args) {
  return call_handler(cx, receiver, args);
}

Result<Value> get_length(Context&, Value receiver, std::span<const Value>) {
  if (!receiver.is_string()) return Value();
  return regexp::index_value(receiver.as_string().len());
}

Result<Value> char_at(Context& cx, Value receiver, std::span<const Value> args) {
  if (!receiver.is_string()) return Value();
  const AvmString s = receiver.as_string();
  const double index = number_arg(args, 0, 0);
  // The sign is tested before the fraction is dropped, since -0.5 would otherwise truncate to 0
  // and return the first character. NaN passes this test and reads position 0.
  if (index < 0) return Value(cx.common().empty_string());
  const std::uint64_t i = truncated(index);
  if (i >= s.len()) return Value(cx.common().empty_string());
  StringContext sc = cx.strings();
  return Value(AvmString::new_char(sc, s.as_wstr().unit(static_cast<std::uint32_t>(i))));
}

Result<Value> char_code_at(Context&, Value receiver, std::span<const Value> args) {
  if (!receiver.is_string()) return Value();
  const AvmString s = receiver.as_string();
  const double index = number_arg(args, 0, 0);
  const std::uint64_t i = truncated(index);
  // Out of range gives NaN, where char_at gives the empty string; the result is a Number in both
  // cases here.
  if (index < 0 || i >= s.len()) return Value(std::numeric_limits<double>::quiet_NaN());
  return Value(static_cast<double>(s.as_wstr().unit(static_cast<std::uint32_t>(i))));
}

Result<Value> concat(Context& cx, Value receiver, std::span<const Value> args) {
  AvmString out = OSTREL_TRY(receiver_string(cx, receiver));
  // Arguments are converted and joined one at a time from left to right, so a failing conversion
  // stops before the later ones run.
  for (const Value& v : args) {
    const AvmString next = OSTREL_TRY(v.coerce_to_string(cx));
    out = OSTREL_TRY(string_build::concat(cx, out, next));
  }
  return Value(out);
}

Result<Value> index_of(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString s = OSTREL_TRY(receiver_string(cx, receiver));
  const std::optional<AvmString> value = string_arg(cx, args, 0);
  if (!value) return Value(-1);
  const double from = number_arg(args, 1, 0);
  const std::uint32_t start = std::isinf(from) && from > 0 ? s.len() : capped(from, s.len());
  // An empty text is found at the start position itself, capped to the length: searching "abc"
  // from 10 gives 3.
  if (value->is_empty()) return Value(static_cast<std::int32_t>(start));
  const auto found = s.as_wstr().slice_from(start).find(value->as_wstr());
  if (!found) return Value(-1);
  // find counts from the slice, so start is added back: "abc" in "abcabc" from 1 is found at 2 in
  // "bcabc", giving 3.
  return regexp::index_value(start + *found);
}

Result<Value> last_index_of(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString s = OSTREL_TRY(receiver_string(cx, receiver));
  const std::optional<AvmString> value = string_arg(cx, args, 0);
  if (!value) return Value(-1);
  const double from = number_arg(args, 1, 2147483647.0);
  std::uint32_t region = s.len();
  if (!std::isnan(from) && !(std::isinf(from) && from > 0)) {
    if (std::isinf(from)) return Value(-1);
    const double t = std::trunc(from);
    const double start = std::clamp(t, -2147483648.0, 2147483647.0);
    if (start < 0) return Value(-1);
    // The start bounds where a match may begin, so the searched region reaches one value length
    // further. For "abc" in "abcabc" from 2 the region is 2 + 3 = 5 units, "abcab", and the match
    // at 0 is returned, not the one at 3.
    region = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(s.len(), static_cast<std::uint64_t>(start) + value->len()));
  }
  const wstr::WStr hay = s.as_wstr().slice_to(region);
  if (value->is_empty()) return regexp::index_value(region);
  const auto found = hay.rfind(value->as_wstr());
  if (!found) return Value(-1);
  return regexp::index_value(*found);
}

Result<Value> locale_compare(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString s = OSTREL_TRY(receiver_string(cx, receiver));
  const Value other_value = args.empty() ? Value() : args[0];
  if (other_value.is_null_or_undefined() && calling_swf_version(cx.avm2) <= 10) return Value(s.is_empty() ? 1 : 0);
  const AvmString other = OSTREL_TRY(other_value.coerce_to_string(cx));
  const wstr::WStr a = s.as_wstr(), b = other.as_wstr();
  const std::uint32_t common = std::min(a.len(), b.len());
  // The first differing unit decides, and its difference is the result: "a" against "c" gives 97 -
  // 99 = -2. If one text is a prefix of the other, the shorter sorts first with -1.
  for (std::uint32_t i = 0; i < common; ++i)
    if (a.unit(i) != b.unit(i))
      return Value(static_cast<std::int32_t>(a.unit(i)) - static_cast<std::int32_t>(b.unit(i)));
  return Value(a.len() < b.len() ? -1 : a.len() > b.len() ? 1 : 0);
}

Result<Value> slice(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString s = OSTREL_TRY(receiver_string(cx, receiver));
  const std::uint32_t start = slice_bound(number_arg(args, 0, 0), s.len());
  const std::uint32_t end = slice_bound(number_arg(args, 1, 2147483647.0), s.len());
  if (start >= end) return Value(cx.common().empty_string());
  return piece(cx, s, start, end);
}

Result<Value> substr(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString s = OSTREL_TRY(receiver_string(cx, receiver));
  const std::uint32_t len = s.len();
  const std::uint32_t start = slice_bound(number_arg(args, 0, 0), len);
  double length = number_arg(args, 1, 2147483647.0);
  if (std::isnan(length)) length = 0;
  length = std::min(length, 2147483647.0);
  std::uint64_t count = 0;
  if (length <= -1 && !std::isinf(length)) {
    // Counted back from the end, and the piece must end before the last unit.
    count = truncated(static_cast<double>(len) + length);
    if (start + count >= len) return Value(cx.common().empty_string());
  } else if (length > 0) {
    count = truncated(length);
  }
  // The 64-bit count is cut to the length before narrowing. Lengths between -1 and 1, NaN and
  // negative infinity leave the count at 0 and so an empty result.
  const std::uint32_t end = static_cast<std::uint32_t>(std::min<std::uint64_t>(start + count, len));
  if (start >= end) return Value(cx.common().empty_string());
  return piece(cx, s, start, end);
}

Result<Value> substring(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString s = OSTREL_TRY(receiver_string(cx, receiver));
  const std::uint32_t a = substring_bound(number_arg(args, 0, 0), s.len());
  const std::uint32_t b = substring_bound(number_arg(args, 1, 2147483647.0), s.len());
  // Bounds in the wrong order are swapped, where slice returns the empty string: "hello" with 4
  // and 1 gives "ell".
  return piece(cx, s, std::min(a, b), std::max(a, b));
}

Result<Value> to_lower_case(Context& cx, Value receiver, std::span<const Value>) {
  return map_units(cx, receiver, wstr::utils::to_lower_unit);
}

Result<Value> to_upper_case(Context& cx, Value receiver, std::span<const Value>) {
  return map_units(cx, receiver, wstr::utils::to_upper_unit);
}

Result<Value> from_char_code(Context& cx, Value, std::span<const Value> args) {
  if (args.size() == 1) {
    // One unit (the common call, its code often a Number from arithmetic):
    // the cached string when it is ASCII, no buffer built for it.
    const Value& v = args[0];
    std::uint32_t code;
    if (v.is_integer()) code = static_cast<std::uint32_t>(v.as_integer());
    else if (v.is_number() && v.as_number() >= 0 && v.as_number() < 65536.0)
      code = static_cast<std::uint32_t>(v.as_number());  // the unit conversion's truncation in this range
    else code = OSTREL_TRY(v.coerce_to_u32(cx));
    StringContext sc = cx.strings();
    // Only the low 16 bits count: 65601 gives unit 65, "A", and -1 gives unit 65535.
    return Value(AvmString::new_char(sc, static_cast<std::uint16_t>(code)));
  }
  wstr::WString out = wstr::WString::with_capacity(static_cast<std::uint32_t>(args.size()), false);
  for (const Value& v : args) {
    const std::uint32_t code = v.is_integer() ? static_cast<std::uint32_t>(v.as_integer())
                                              : OSTREL_TRY(v.coerce_to_u32(cx));
    out.push_unit(static_cast<std::uint16_t>(code));
  }
  return Value(AvmString::from_wstring(cx.mc, std::move(out)));
}

}  // namespace globals::string

}  // namespace kestrune::avm2
