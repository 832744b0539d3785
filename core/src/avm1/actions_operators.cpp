// Arithmetic, comparison, logic and bitwise actions. The order of pops and
// conversions differs between them and is visible to scripts, since
// converting an object can run its valueOf.
#include <cmath>

#include "action_handlers.hpp"
#include "core/avm1/coercion.hpp"

namespace kestrune::avm1::actions {

namespace {

// Operands after conversion. Once this exists, any script code the conversions run has finished,
// and the arithmetic on it cannot fail.
struct Numbers {
  double left;
  double right;
};

// Pop R, pop L, Number(L), Number(R).
Result<Numbers> pop_both_then_convert_left_first(Activation& activation) {
  // Both operands leave the stack before either is converted, so a valueOf run for the left one
  // sees neither of them there. If the left conversion fails, the right one is never tried.
  const Value r = activation.pop();
  const Value l = activation.pop();
  const double left = OSTREL_TRY(l.to_number(activation));
  const double right = OSTREL_TRY(r.to_number(activation));
  return Numbers{left, right};
}

// Pop R, Number(R), pop L, Number(L).
Result<Numbers> convert_each_as_popped(Activation& activation) {
  // The left operand is still on the stack while the right one is converted, and it stays there if
  // that conversion fails.
  const double right = OSTREL_TRY(activation.pop().to_number(activation));
  const double left = OSTREL_TRY(activation.pop().to_number(activation));
  return Numbers{left, right};
}

// The pop order is passed in because it differs by action. Nothing is pushed when popping or
// converting fails, as the error returns before the operation runs.
template <class Op>
Result<FrameControl> push_number_of_both(Activation& activation, Result<Numbers> (*pop)(Activation&), Op op) {
  const Numbers n = OSTREL_TRY(pop(activation));
  activation.push(Value(op(n.left, n.right)));
  return FrameControl::next();
}

template <class Op>
Result<FrameControl> push_number_of_one(Activation& activation, Op op) {
  const double n = OSTREL_TRY(activation.pop().to_number(activation));
  activation.push(Value(op(n)));
  return FrameControl::next();
}

// Works on unsigned 32-bit patterns, then reads the result as signed before widening it: a result
// with all 32 bits set is pushed as -1, not 4294967295.
template <class Op>
Result<FrameControl> push_bits_of_both(Activation& activation, Op op) {
  const Numbers n = OSTREL_TRY(convert_each_as_popped(activation));
  const std::uint32_t bits = op(f64_to_wrapping_u32(n.left), f64_to_wrapping_u32(n.right));
  activation.push(Value(static_cast<double>(static_cast<std::int32_t>(bits))));
  return FrameControl::next();
}

// Both operands are already on the stack, so there is no short circuit and both are tested. What
// counts as true depends on the SWF version, and the tests cannot return an error.
template <class Op>
Result<FrameControl> push_truth_of_both(Activation& activation, Op op) {
  const Value r = activation.pop();
  const Value l = activation.pop();
  const std::uint8_t v = activation.swf_version();
  activation.push(Value(op(l.as_bool(v), r.as_bool(v))));
  return FrameControl::next();
}

}  // namespace

// Always adds numbers, even when both operands are text; joining text is left to Add2.
template <>
Result<FrameControl> handle<ActionKind::Add>(Activation& activation, const Action&, CodeCursor&) {
  return push_number_of_both(activation, pop_both_then_convert_left_first, [](double l, double r) { return l + r; });
}

// The right operand is the one on top: pushing 5 and then 3 leaves 2.
template <>
Result<FrameControl> handle<ActionKind::Subtract>(Activation& activation, const Action&, CodeCursor&) {
  return push_number_of_both(activation, convert_each_as_popped, [](double l, double r) { return l - r; });
}

template <>
Result<FrameControl> handle<ActionKind::Multiply>(Activation& activation, const Action&, CodeCursor&) {
  return push_number_of_both(activation, pop_both_then_convert_left_first, [](double l, double r) { return l * r; });
}

template <>
Result<FrameControl> handle<ActionKind::Divide>(Activation& activation, const Action&, CodeCursor&) {
  const Numbers n = OSTREL_TRY(convert_each_as_popped(activation));
  // Up to version 4 a zero divisor, negative zero included, gives this text instead of a number.
  // Later versions take the floating-point result: 1 / 0 is Infinity and 0 / 0 is NaN.
  if (n.right == 0 && activation.swf_version() <= 4) {
    activation.push(Value(AvmString::new_utf8(activation.mc(), "#ERROR#")));
  } else {
    activation.push(Value(n.left / n.right));
  }
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Modulo>(Activation& activation, const Action&, CodeCursor&) {
  return push_number_of_both(activation, convert_each_as_popped, modulo);
}

template <>
Result<FrameControl> handle<ActionKind::Increment>(Activation& activation, const Action&, CodeCursor&) {
  return push_number_of_one(activation, [](double n) { return n + 1; });
}

template <>
Result<FrameControl> handle<ActionKind::Decrement>(Activation& activation, const Action&, CodeCursor&) {
  return push_number_of_one(activation, [](double n) { return n - 1; });
}

template <>
Result<FrameControl> handle<ActionKind::Add2>(Activation& activation, const Action&, CodeCursor&) {
  // Two string values, as text built piece by piece gives: each is its own
  // primitive and its own text, so they are joined without the conversions.
  Avm1& avm1 = activation.avm1();
  // With fewer than two values there is nothing to peek at in pairs, so the popping path below
  // handles that case.
  if (avm1.stack_len() >= 2) {
    // The deeper value comes first: top[0] is the left operand and top[1] the right. Both strings
    // are copied into locals before the drop, since this pointer looks into the stack itself.
    const Value* top = avm1.top(2);
    if (top[0].is_string() && top[1].is_string()) {
      const AvmString left = top[0].as_string_unchecked();
      const AvmString right = top[1].as_string_unchecked();
      avm1.drop(2);
      activation.push(Value(OSTREL_TRY(concat_strings(activation, left, right))));
      return FrameControl::next();
    }
  }
  // The right operand is reduced to a primitive while the left is still on the stack. Scripts can
  // observe this order, so the two lines must not be swapped.
  const Value pr = OSTREL_TRY(activation.pop().to_primitive(activation));
  const Value pl = OSTREL_TRY(activation.pop().to_primitive(activation));
  // One text primitive is enough to make this a join: 1 and "2" give "12". The test uses the
  // primitives, so an object whose primitive is text joins as well.
  if (pr.is_string() || pl.is_string()) {
    const AvmString left = pl.is_string() ? pl.as_string_unchecked() : OSTREL_TRY(pl.to_string(activation));
    const AvmString right = pr.is_string() ? pr.as_string_unchecked() : OSTREL_TRY(pr.to_string(activation));
    activation.push(Value(OSTREL_TRY(concat_strings(activation, left, right))));
    return FrameControl::next();
  }
  // From here on the left side is converted first, the reverse of the order used for the
  // primitives above.
  const double left = OSTREL_TRY(pl.to_number(activation));
  const double right = OSTREL_TRY(pr.to_number(activation));
  activation.push(Value(left + right));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Equals>(Activation& activation, const Action&, CodeCursor&) {
  // Compares as numbers only, so a NaN on either side gives false, even against another NaN.
  const Numbers n = OSTREL_TRY(convert_each_as_popped(activation));
  activation.push(Value(n.left == n.right));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Equals2>(Activation& activation, const Action&, CodeCursor&) {
  const Value r = activation.pop();
  const Value l = activation.pop();
  // The comparison may convert its operands and fail, in which case both are already consumed and
  // nothing is pushed.
  activation.push(OSTREL_TRY(l.abstract_eq(activation, r)));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::StrictEquals>(Activation& activation, const Action&, CodeCursor&) {
  const Value r = activation.pop();
  const Value l = activation.pop();
  // This comparison gets no activation and returns no error, unlike the one in Equals2.
  activation.push(Value(l.eq(r)));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Less>(Activation& activation, const Action&, CodeCursor&) {
  const Numbers n = OSTREL_TRY(pop_both_then_convert_left_first(activation));
  activation.push(Value(n.left < n.right));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Less2>(Activation& activation, const Action&, CodeCursor&) {
  const Value r = activation.pop();
  const Value l = activation.pop();
  // The comparison hands back a Value rather than a plain bool, and it is pushed as it comes.
  activation.push(OSTREL_TRY(l.abstract_lt(activation, r)));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::Greater>(Activation& activation, const Action&, CodeCursor&) {
  const Value r = activation.pop();
  const Value l = activation.pop();
  // L > R is asked as R < L, so 5 > 3 becomes 3 < 5. The right operand is therefore the receiver
  // here, the opposite of Less2.
  activation.push(OSTREL_TRY(r.abstract_lt(activation, l)));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::And>(Activation& activation, const Action&, CodeCursor&) {
  return push_truth_of_both(activation, [](bool l, bool r) { return l && r; });
}

template <>
Result<FrameControl> handle<ActionKind::Or>(Activation& activation, const Action&, CodeCursor&) {
  return push_truth_of_both(activation, [](bool l, bool r) { return l || r; });
}

template <>
Result<FrameControl> handle<ActionKind::Not>(Activation& activation, const Action&, CodeCursor&) {
  activation.push(Value(!activation.pop().as_bool(activation.swf_version())));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::BitAnd>(Activation& activation, const Action&, CodeCursor&) {
  return push_bits_of_both(activation, [](std::uint32_t l, std::uint32_t r) { return l & r; });
}

template <>
Result<FrameControl> handle<ActionKind::BitOr>(Activation& activation, const Action&, CodeCursor&) {
  return push_bits_of_both(activation, [](std::uint32_t l, std::uint32_t r) { return l | r; });
}

template <>
Result<FrameControl> handle<ActionKind::BitXor>(Activation& activation, const Action&, CodeCursor&) {
  return push_bits_of_both(activation, [](std::uint32_t l, std::uint32_t r) { return l ^ r; });
}

template <>
Result<FrameControl> handle<ActionKind::BitLShift>(Activation& activation, const Action&, CodeCursor&) {
  // The remainder keeps the count within 0 to 31, because C++ leaves a shift by 32 or more
  // undefined. A count of 33 shifts by 1, and -1, wrapped to unsigned, shifts by 31.
  return push_bits_of_both(activation, [](std::uint32_t l, std::uint32_t count) { return l << (count % 32); });
}

template <>
Result<FrameControl> handle<ActionKind::BitRShift>(Activation& activation, const Action&, CodeCursor&) {
  return push_bits_of_both(activation, [](std::uint32_t l, std::uint32_t count) {
    // The cast to signed makes the shift copy the sign bit downwards: -8 shifted by 1 gives -4.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(l) >> (count % 32));
  });
}

// Does not use push_bits_of_both, which would read every result as signed.
template <>
Result<FrameControl> handle<ActionKind::BitURShift>(Activation& activation, const Action&, CodeCursor&) {
  const Numbers n = OSTREL_TRY(convert_each_as_popped(activation));
  const std::uint32_t bits = f64_to_wrapping_u32(n.left) >> (f64_to_wrapping_u32(n.right) % 32);
  // Players of these two versions read the result as signed.
  const std::uint8_t v = activation.swf_version();
  // This matters only when the top bit survives, which needs an effective count of 0: -1 shifted
  // by 0 gives -1 in these versions and 4294967295 in the others. Any other count clears that bit,
  // and both readings agree.
  const bool read_signed = v == 8 || v == 9;
  activation.push(
      Value(read_signed ? static_cast<double>(static_cast<std::int32_t>(bits)) : static_cast<double>(bits)));
  return FrameControl::next();
}

template <>
Result<FrameControl> handle<ActionKind::CastOp>(Activation& activation, const Action&, CodeCursor&) {
  // The object is on top and the constructor below it. Both are popped before the test, so the
  // stack ends up the same for primitives.
  const Value object = activation.pop();
  const Value constructor = activation.pop();
  // A primitive is never an instance; it is not boxed first, as the result
  // would be Null whatever the boxing did.
  const bool is_instance = (object.is_object() || object.is_movie_clip()) &&
                           OSTREL_TRY(object.instance_of(activation, constructor));
  // The value is pushed back as it was popped, so a clip stays a clip value.
  activation.push(is_instance ? object : Value::null());
  return FrameControl::next();
}

}  // namespace kestrune::avm1::actions
