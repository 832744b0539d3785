// String and character actions. Lengths and positions count code units in
// every variant, the "MB" ones included.
#include "action_handlers.hpp"
#include "core/avm1/coercion.hpp"
#include "core/avm1/memory_budget.hpp"

namespace kestrune::avm1::actions {

namespace {

// String operands are popped, converted to text, and replaced by one result: a string, a length, a
// character code or a boolean. The plain and "MB" actions share the helpers push_length, extract,
// char_to_code and code_to_char, and differ at most in the flag they pass. Conversions may fail,
// and the error then leaves the handler before any result is pushed. The order of pops and
// conversions matters because a conversion can run script code.
struct StringPair {
  AvmString left;
  AvmString right;
};

// ToString, a string value taken as it is without the call.
Result<AvmString> text_of(Activation& activation, const Value& v) {
  if (v.is_string()) [[likely]]
    return v.as_string_unchecked();
  return v.to_string(activation);
}

// Pops R, converts it, then pops L and converts it.
Result<StringPair> pop_right_then_left(Activation& activation) {
  // If this conversion fails, the left operand has not been popped and stays on the stack.
  const AvmString right = OSTREL_TRY(text_of(activation, activation.pop()));
  const AvmString left = OSTREL_TRY(text_of(activation, activation.pop()));
  return StringPair{left, right};
}

Result<FrameControl> push_length(Activation& activation) {
  const AvmString s = OSTREL_TRY(activation.pop().to_string(activation));
  activation.push(Value(static_cast<double>(s.len())));
  return FrameControl::next();
}

// Takes the count from the top, then the one-based index, then the string. For "hello", index 2
// and count 3, start is 1 and end is 4, which gives "ell".
Result<FrameControl> extract(Activation& activation) {
  const std::uint32_t count = OSTREL_TRY(activation.pop().to_u32(activation));
  const auto index = static_cast<std::int32_t>(OSTREL_TRY(activation.pop().to_u32(activation)));
  const AvmString s = OSTREL_TRY(activation.pop().to_string(activation));
  const std::uint64_t len = s.len();
  // Index 0 and negative indexes both begin at the first unit, just as index 1 does.
  std::uint64_t start = index > 0 ? static_cast<std::uint64_t>(index) - 1 : 0;
  // A count that is negative as a signed number means the rest of the string. Otherwise the sum is
  // made in 64 bits, so a large count cannot wrap round to a small end.
  const std::uint64_t end = static_cast<std::int32_t>(count) < 0 ? len : std::min<std::uint64_t>(start + count, len);
  // Keeps the range valid when the index lies past the end: index 9 in "hello" has start 8 and end
  // 5, so start drops to 5 and the result is empty.
  start = std::min(start, end);
  activation.push(Value(AvmString::substring(activation.strings(), s, static_cast<std::uint32_t>(start),
                                             static_cast<std::uint32_t>(end))));
  return FrameControl::next();
}

bool is_surrogate(std::uint32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

Result<FrameControl> char_to_code(Activation& activation, bool low_byte_only) {
  const AvmString s = OSTREL_TRY(activation.pop().to_string(activation));
  // An empty string has no first unit to read and gives code 0.
  double code = 0;
  if (!s.is_empty()) {
    const std::uint16_t u = s.as_wstr().unit(0);
    // With low_byte_only, 0x20AC gives 0xAC, or 172. Without it the whole unit is kept, except
    // that a surrogate gives 0xFFFD, even when it is the first half of a valid pair.
    code = low_byte_only ? (u & 0xFF) : (is_surrogate(u) ? 0xFFFD : u);
  }
  activation.push(Value(code));
  return FrameControl::next();
}

Result<FrameControl> code_to_char(Activation& activation, bool replace_surrogates) {
  const double n = OSTREL_TRY(activation.pop().to_number(activation));
  // Only the low 16 bits count, so 65601 gives 65, the letter "A".
  std::uint32_t code = f64_to_wrapping_u32(n) % 65536;
  // Tested after the reduction, so 65536 also gives the empty string and not a string holding a
  // zero unit.
  if (code == 0) {
    activation.push(Value(activation.common().empty_string()));
    return FrameControl::next();
  }
  if (replace_surrogates && is_surrogate(code)) code = 0xFFFD;
  activation.push(Value(AvmString::new_char(activation.strings(), static_cast<std::uint16_t>(code))));
  return FrameControl::next();
}

}  // namespace

// Both limits are checked before the joined string is built, so a refused concatenation never
// makes it.
Result<AvmString> concat_strings(Activation& activation, AvmString left, AvmString right) {
  // One length is widened before adding, so the sum of two long strings cannot wrap and slip under
  // the limit.
  if (static_cast<std::uint64_t>(left.len()) + right.len() > wstr::WStr::MAX_LEN) [[unlikely]]
    return std::unexpected(Error::string_too_long());
  OSTREL_TRY(check_string_fits(activation.context(), std::uint64_t{left.len()} + right.len()));
  return AvmString::concat(activation.mc(), left, right);
}

template <>
Result<FrameControl> handle<ActionKind::StringAdd>(Activation& activation, const Action&, CodeCursor&) {
  const StringPair p = OSTREL_TRY(pop_right_then_left(activation));
  activation.push(Value(OSTREL_TRY(concat_strings(activation, p.left, p.right))));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::StringEquals>(Activation& activation, const Action&, CodeCursor&) {
  const StringPair p = OSTREL_TRY(pop_right_then_left(activation));
  activation.push(Value(string_eq(p.left, p.right)));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::StringLess>(Activation& activation, const Action&, CodeCursor&) {
  const StringPair p = OSTREL_TRY(pop_right_then_left(activation));
  activation.push(Value(p.left.as_wstr().cmp(p.right.as_wstr()) < 0));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::StringGreater>(Activation& activation, const Action&, CodeCursor&) {
  // Both popped first, then L converted before R.
  const Value right = activation.pop();
  // Unlike pop_right_then_left, a failing conversion here finds both operands already off the
  // stack.
  const Value left = activation.pop();
  const AvmString l = OSTREL_TRY(left.to_string(activation));
  const AvmString r = OSTREL_TRY(right.to_string(activation));
  activation.push(Value(l.as_wstr().cmp(r.as_wstr()) > 0));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::StringLength>(Activation& activation, const Action&, CodeCursor&) {
  return push_length(activation);
}
template <>
Result<FrameControl> handle<ActionKind::MBStringLength>(Activation& activation, const Action&, CodeCursor&) {
  return push_length(activation);
}
template <>
Result<FrameControl> handle<ActionKind::StringExtract>(Activation& activation, const Action&, CodeCursor&) {
  return extract(activation);
}
template <>
Result<FrameControl> handle<ActionKind::MBStringExtract>(Activation& activation, const Action&, CodeCursor&) {
  return extract(activation);
}
template <>
Result<FrameControl> handle<ActionKind::CharToAscii>(Activation& activation, const Action&, CodeCursor&) {
  return char_to_code(activation, false);
}
template <>
Result<FrameControl> handle<ActionKind::MBCharToAscii>(Activation& activation, const Action&, CodeCursor&) {
  // Before SWF 6 only the low byte of the first unit is returned; from SWF 6 the result matches
  // CharToAscii.
  return char_to_code(activation, activation.swf_version() < 6);
}
template <>
Result<FrameControl> handle<ActionKind::AsciiToChar>(Activation& activation, const Action&, CodeCursor&) {
  // Before SWF 6 a surrogate code becomes a character unchanged; from SWF 6 it is replaced by
  // 0xFFFD.
  return code_to_char(activation, activation.swf_version() >= 6);
}
template <>
Result<FrameControl> handle<ActionKind::MBAsciiToChar>(Activation& activation, const Action&, CodeCursor&) {
  return code_to_char(activation, true);
}

}  // namespace kestrune::avm1::actions
