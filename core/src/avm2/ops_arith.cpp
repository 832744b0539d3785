// Arithmetic, bit, comparison and conversion operations, and the loads and
// stores of domain memory.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/avm2/byte_array.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/e4x/serialize.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/string.hpp"
#include "ops.hpp"

namespace kestrune::avm2 {

namespace {

bool is_xml_or_list(const Value& v) { return v.is_kind(ObjectKind::XmlObject) || v.is_kind(ObjectKind::XmlListObject); }

// E4X addition: a new list of the left operand's items, then the right's.
XmlListObject xml_sum(Context& cx, const Value& a, const Value& b) {
  const XmlListObject list = XmlListObject::new_with_children(cx, {}, std::nullopt, std::nullopt);
  list.append(cx, a);
  list.append(cx, b);
  return list;
}

}  // namespace

namespace arith {

// An int is chosen only if it converts back to the very same bits. 4.0 becomes 4, while 1.5 stays
// a Number, and so does -0.0, because int 0 converts to +0.0.
Value normalized(double n) {
  std::int32_t i = 0;
  // The clamp comes before the cast because casting a double outside the int range is undefined.
  // 2147483648.0 clamps to 2147483647, fails the bit test and stays a Number. NaN leaves i at 0
  // and fails it too.
  if (!std::isnan(n))
    i = n >= 2147483647.0 ? 2147483647 : n <= -2147483648.0 ? -2147483648 : static_cast<std::int32_t>(n);
  if (std::bit_cast<std::uint64_t>(static_cast<double>(i)) == std::bit_cast<std::uint64_t>(n)) return Value(i);
  return Value(n);
}

// The cases run from cheapest to most general, and their order decides the result: numbers add, a
// string on either side concatenates, two XML values join, and the rest is reduced to primitives
// first.
Result<Value> add(Context& cx, Value a, Value b) {
  if (a.is_integer() && b.is_integer()) {
    std::int32_t sum;
    // On overflow the sum is made again in doubles: 2147483647 + 1 gives the Number 2147483648.
    if (!__builtin_add_overflow(a.as_integer(), b.as_integer(), &sum)) return Value(sum);
    return Value(static_cast<double>(a.as_integer()) + b.as_integer());
  }
  if (a.is_numeric() && b.is_numeric()) return Value(a.expect_f64() + b.expect_f64());
  if (a.is_string() || b.is_string()) {
    // The left operand is converted first. The conversion of an object can run script, so the
    // order can be observed.
    const AvmString left = OSTREL_TRY(a.coerce_to_string(cx));
    const AvmString right = OSTREL_TRY(b.coerce_to_string(cx));
    return Value(OSTREL_TRY(string_build::concat(cx, left, right)));
  }
  // Both sides must be XML; XML beside any other object goes on to the primitive conversion.
  if (is_xml_or_list(a) && is_xml_or_list(b)) return Value(Object(xml_sum(cx, a, b)));
  // Both operands are reduced before either is tested, since an object may turn into a string
  // here. An object whose primitive is "a" plus 1 therefore gives "a1", not a numeric sum.
  const Value pa = OSTREL_TRY(a.coerce_to_primitive(Hint::None, cx));
  const Value pb = OSTREL_TRY(b.coerce_to_primitive(Hint::None, cx));
  if (pa.is_string() || pb.is_string()) {
    const AvmString left = OSTREL_TRY(pa.coerce_to_string(cx));
    const AvmString right = OSTREL_TRY(pb.coerce_to_string(cx));
    return Value(OSTREL_TRY(string_build::concat(cx, left, right)));
  }
  const double na = OSTREL_TRY(pa.as_f64(cx));
  const double nb = OSTREL_TRY(pb.as_f64(cx));
  return Value(na + nb);
}

// Two ints that overflow give a Number: -2147483648 - 1 is -2147483649. Otherwise the right
// operand is converted before the left, unlike in add.
Result<Value> subtract(Context& cx, Value a, Value b) {
  if (a.is_integer() && b.is_integer()) {
    std::int32_t diff;
    if (!__builtin_sub_overflow(a.as_integer(), b.as_integer(), &diff)) return Value(diff);
    return Value(static_cast<double>(a.as_integer()) - b.as_integer());
  }
  const double nb = OSTREL_TRY(b.as_f64(cx));
  const double na = OSTREL_TRY(a.as_f64(cx));
  return Value(na - nb);
}

// Ints and Numbers are both "number", and null is "object". Objects pass the switch and are told
// apart by kind below it.
AvmString type_of(Context& cx, const Value& v) {
  const CommonStrings& s = cx.common();
  switch (v.tag()) {
    case ValueTag::Undefined: return s.str_undefined();
    case ValueTag::Bool: return s.str_boolean();
    case ValueTag::Number:
    case ValueTag::Integer: return s.str_number();
    case ValueTag::String: return s.str_string();
    case ValueTag::Null: return s.str_object();
    default: break;
  }
  if (v.is_kind(ObjectKind::FunctionObject)) return s.str_function();
  if (v.is_kind(ObjectKind::XmlObject) || v.is_kind(ObjectKind::XmlListObject)) return s.str_xml();
  return s.str_object();
}

// Strings and other values that are not numbers are not converted; they give no index at all.
std::optional<std::int32_t> switch_index(const Value& v) {
  if (v.is_integer()) return v.as_integer();
  if (!v.is_number()) return std::nullopt;
  return f64_to_i32(v.as_number());
}

}  // namespace arith

namespace {

using R = Result<void>;

// ToInt32 of both operands, the right one first (AddI and SubtractI: left first).
Result<std::pair<std::int32_t, std::int32_t>> int_operands(Context& cx, const Value& a, const Value& b,
                                                           bool left_first) {
  std::int32_t x = 0;
  std::int32_t y = 0;
  // Either conversion can run script or fail, so the order decides which side effects are seen and
  // which error is reported.
  if (left_first) {
    x = OSTREL_TRY(a.coerce_to_i32(cx));
    y = OSTREL_TRY(b.coerce_to_i32(cx));
  } else {
    y = OSTREL_TRY(b.coerce_to_i32(cx));
    x = OSTREL_TRY(a.coerce_to_i32(cx));
  }
  return std::pair{x, y};
}

// Keeps the low 32 bits, so results wrap modulo 2^32: 2147483648 becomes -2147483648.
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

// A unary op rewrites the top of the stack in place. A binary op pops the right operand and writes
// its result over the left one, so the stack shrinks by one.
R Ops::arithmetic(Activation& a, const Op& op) {
  Context& cx = a.cx;
  // Unary operations.
  switch (op.code) {
    case OpCode::BitNot:
    case OpCode::Decrement:
    case OpCode::DecrementI:
    case OpCode::Increment:
    case OpCode::IncrementI:
    case OpCode::Negate:
    case OpCode::NegateI:
    case OpCode::Sxi1:
    case OpCode::Sxi16:
    case OpCode::Sxi8: {
      Value& v = peek(a);
      switch (op.code) {
        // Normalizing keeps a stepped counter an int: 5 becomes 4, not 4.0. Stepping 2147483647 up
        // leaves the int range and gives a Number.
        case OpCode::Decrement: v = arith::normalized(OSTREL_TRY(v.as_f64(cx)) - 1); break;
        case OpCode::Increment: v = arith::normalized(OSTREL_TRY(v.as_f64(cx)) + 1); break;
        // Not normalized: the negative of 0 is -0.0, which an int cannot hold.
        case OpCode::Negate: v = Value(-OSTREL_TRY(v.as_f64(cx))); break;
        default: {
          const std::int32_t i = OSTREL_TRY(v.coerce_to_i32(cx));
          switch (op.code) {
            case OpCode::BitNot: v = Value(~i); break;
            // The step is taken in 64 bits, where it cannot overflow, and then wrapped:
            // -2147483648 steps down to 2147483647.
            case OpCode::DecrementI: v = Value(wrap(std::int64_t{i} - 1)); break;
            case OpCode::IncrementI: v = Value(wrap(std::int64_t{i} + 1)); break;
            // The lowest int has no positive counterpart, so -2147483648 wraps back to itself.
            case OpCode::NegateI: v = Value(wrap(-std::int64_t{i})); break;
            // Spreads the lowest bit over the whole int: 1 and 3 give -1, 2 gives 0.
            case OpCode::Sxi1: v = Value(-(i & 1)); break;
            // Takes bit 7 as the sign: 0x7F gives 127 and 0x80 gives -128.
            case OpCode::Sxi8: v = Value(std::int32_t{static_cast<std::int8_t>(i & 0xFF)}); break;
            default: v = Value(std::int32_t{static_cast<std::int16_t>(i & 0xFFFF)}); break;
          }
        }
      }
      return {};
    }
    default: break;
  }
  // The left operand is copied out because its stack slot is also where the result goes.
  const Value b = pop(a);
  Value& left = peek(a);
  const Value x = left;
  switch (op.code) {
    case OpCode::Add: left = OSTREL_TRY(arith::add(cx, x, b)); return {};
    case OpCode::Subtract: left = OSTREL_TRY(arith::subtract(cx, x, b)); return {};
    case OpCode::Multiply: {
      if (x.is_integer() && b.is_integer()) {
        // The product of two 32-bit ints always fits in 64 bits.
        const std::int64_t p = std::int64_t{x.as_integer()} * b.as_integer();
        // The result is an int only if it fits and is not a zero made with a negative operand. 0 *
        // -5 must be -0.0, so it goes to the double product below.
        if (p >= std::numeric_limits<std::int32_t>::min() && p <= std::numeric_limits<std::int32_t>::max() &&
            !(p == 0 && (x.as_integer() < 0 || b.as_integer() < 0))) {
          left = Value(static_cast<std::int32_t>(p));
          return {};
        }
      }
      const double nb = OSTREL_TRY(b.as_f64(cx));
      const double na = OSTREL_TRY(x.as_f64(cx));
      left = Value(na * nb);
      return {};
    }
    case OpCode::Divide: {
      const double nb = OSTREL_TRY(b.as_f64(cx));
      const double na = OSTREL_TRY(x.as_f64(cx));
      // An exact quotient comes back as an int: 6 / 3 gives 2, while 1 / 2 stays 0.5 and 1 / 0
      // stays Infinity.
      left = arith::normalized(na / nb);
      return {};
    }
    case OpCode::Modulo: {
      const double nb = OSTREL_TRY(b.as_f64(cx));
      const double na = OSTREL_TRY(x.as_f64(cx));
      left = Value(arith::modulo(na, nb));
      return {};
    }
    case OpCode::URShift: {
      const std::uint32_t count = OSTREL_TRY(b.coerce_to_u32(cx));
      const std::uint32_t value = OSTREL_TRY(x.coerce_to_u32(cx));
      // Only the low five bits of the count matter, so a count of 33 shifts by 1. The result is
      // unsigned: -1 shifted by 0 is 4294967295, beyond the int range.
      left = Value::from_u32(value >> (count & 31));
      return {};
    }
    case OpCode::LShift:
    case OpCode::RShift: {
      const std::uint32_t count = OSTREL_TRY(b.coerce_to_u32(cx));
      const std::int32_t value = OSTREL_TRY(x.coerce_to_i32(cx));
      // The left shift works on unsigned bits and wraps, so 1 << 31 is -2147483648. The right
      // shift keeps the sign: -8 >> 1 is -4.
      left = op.code == OpCode::LShift ? Value(wrap(std::int64_t{static_cast<std::uint32_t>(value) << (count & 31)}))
                                       : Value(value >> (count & 31));
      return {};
    }
    default: break;
  }
  const bool left_first = op.code == OpCode::AddI || op.code == OpCode::SubtractI;
  // The ops that remain all take two ints. An opcode that belongs to none of the groups also comes
  // this far and ends the process in the switch below.
  const auto [i, j] = OSTREL_TRY(int_operands(cx, x, b, left_first));
  switch (op.code) {
    case OpCode::AddI: left = Value(wrap(std::int64_t{i} + j)); break;
    case OpCode::SubtractI: left = Value(wrap(std::int64_t{i} - j)); break;
    // The exact 64-bit product is cut to its low half: 65536 * 65536 is 2^32 and gives 0.
    case OpCode::MultiplyI: left = Value(wrap(std::int64_t{i} * j)); break;
    case OpCode::BitAnd: left = Value(i & j); break;
    case OpCode::BitOr: left = Value(i | j); break;
    case OpCode::BitXor: left = Value(i ^ j); break;
    default: base::fatal("Not an arithmetic operation");
  }
  return {};
}

// Steps a register without touching the stack. The plain forms store a double as it is, without
// the normalizing that Increment does. The last case takes every other opcode as DecLocalI.
R Ops::local_step(Activation& a, const Op& op) {
  Value& r = reg(a, op.a);
  switch (op.code) {
    case OpCode::IncLocal: r = Value(OSTREL_TRY(r.as_f64(a.cx)) + 1); break;
    case OpCode::DecLocal: r = Value(OSTREL_TRY(r.as_f64(a.cx)) - 1); break;
    case OpCode::IncLocalI: r = Value(wrap(std::int64_t{OSTREL_TRY(r.coerce_to_i32(a.cx))} + 1)); break;
    default: r = Value(wrap(std::int64_t{OSTREL_TRY(r.coerce_to_i32(a.cx))} - 1)); break;
  }
  return {};
}

// Not rewrites the top value; the comparisons pop the right operand and replace the left one with
// a Bool.
R Ops::compare(Activation& a, const Op& op) {
  Context& cx = a.cx;
  if (op.code == OpCode::Not) {
    peek(a) = Value(!peek(a).coerce_to_boolean());
    return {};
  }
  const Value y = pop(a);
  Value& left = peek(a);
  const Value x = left;
  switch (op.code) {
    case OpCode::Equals: left = Value(OSTREL_TRY(x.loose_equals(y, cx))); break;
    case OpCode::StrictEquals: left = Value(x.strict_equals(y)); break;
    // less_than gives no value when the operands have no order, as with NaN; that counts as false.
    case OpCode::LessThan: left = Value(OSTREL_TRY(x.less_than(y, cx)).value_or(false)); break;
    // x > y is computed as y < x, with the operands exchanged.
    case OpCode::GreaterThan: left = Value(OSTREL_TRY(y.less_than(x, cx)).value_or(false)); break;
    // x <= y holds only if y < x is known to be false. Negating y < x instead would make NaN <= 1
    // true, because the missing value would count as false first.
    case OpCode::LessEquals: left = Value(OSTREL_TRY(y.less_than(x, cx)) == std::optional<bool>(false)); break;
    case OpCode::GreaterEquals: left = Value(OSTREL_TRY(x.less_than(y, cx)) == std::optional<bool>(false)); break;
    default: base::fatal("Not a comparison");
  }
  return {};
}

R Ops::convert(Activation& a, const Op& op) {
  Context& cx = a.cx;
  // The swap-pop forms drop the value below the one they convert.
  if (op.code == OpCode::CoerceDSwapPop || op.code == OpCode::CoerceISwapPop || op.code == OpCode::CoerceUSwapPop ||
      op.code == OpCode::CoerceSwapPop) {
    // The value on top moves down over the one below it, so the switch finds it in the usual place
    // and the stack is one shorter.
    const Value v = pop(a);
    peek(a) = v;
  }
  Value& v = peek(a);
  switch (op.code) {
    case OpCode::CoerceB: v = Value(v.coerce_to_boolean()); break;
    case OpCode::CoerceD:
    case OpCode::CoerceDSwapPop: v = Value(OSTREL_TRY(v.as_f64(cx))); break;
    case OpCode::CoerceI:
    case OpCode::CoerceISwapPop: v = Value(OSTREL_TRY(v.coerce_to_i32(cx))); break;
    case OpCode::CoerceU:
    case OpCode::CoerceUSwapPop: v = Value::from_u32(OSTREL_TRY(v.coerce_to_u32(cx))); break;
    case OpCode::CoerceO:
      if (v.is_undefined()) v = Value::null();
      break;
    case OpCode::CoerceS:
      // Null and undefined become null here, where ConvertS turns them into text.
      if (v.is_null_or_undefined()) v = Value::null();
      else if (!v.is_string()) v = Value(OSTREL_TRY(v.coerce_to_string(cx)));
      break;
    case OpCode::ConvertS: v = Value(OSTREL_TRY(v.coerce_to_string(cx))); break;
    case OpCode::ConvertO:
      // A check only: a value that passes stays on the stack unchanged.
      if (v.is_null_or_undefined())
        return std::unexpected(error_messages::make_null_or_undefined_error(cx, v, nullptr));
      break;
    case OpCode::TypeOf: v = Value(arith::type_of(cx, v)); break;
    // The text of a value placed in an XML literal, escaped for where it goes.
    case OpCode::EscXAttr: v = Value(e4x::escape_attribute_value(cx.mc, OSTREL_TRY(v.coerce_to_string(cx)))); break;
    case OpCode::EscXElem: v = Value(e4x::escape_element_value(cx.mc, OSTREL_TRY(v.coerce_to_string(cx)))); break;
    case OpCode::Coerce:
    // Coercing can convert the value and can fail; AsType below never fails and puts null in place
    // of a value of another type.
    case OpCode::CoerceSwapPop: v = OSTREL_TRY(v.coerce_to_type(cx, op.object_as<Class>())); break;
    case OpCode::AsType:
      if (!v.is_of_type(op.object_as<Class>())) v = Value::null();
      break;
    case OpCode::IsType: v = Value(v.is_of_type(op.object_as<Class>())); break;
    default: base::fatal("Not a conversion");
  }
  return {};
}

R Ops::dxns_late(Activation& a, const Op&) {
  // The assignment comes after the conversion, so a failed conversion leaves the previous default
  // namespace in force.
  a.default_xml_namespace = OSTREL_TRY(pop(a).coerce_to_string(a.cx));
  return {};
}

namespace {

std::size_t width_of(OpCode code) {
  switch (code) {
    case OpCode::Li8:
    case OpCode::Si8: return 1;
    case OpCode::Li16:
    case OpCode::Si16: return 2;
    case OpCode::Li32:
    case OpCode::Si32:
    case OpCode::Lf32:
    case OpCode::Sf32: return 4;
    // Lf64 and Sf64 come here, and so would any opcode not listed.
    default: return 8;
  }
}

}  // namespace

// A load replaces the address on the stack with the value read; a store pops the address and then
// the value. Absent memory ends the process, while a bad address is a script error.
R Ops::domain_memory(Activation& a, const Op& op) {
  Context& cx = a.cx;
  std::optional<Object> designated;
  if (cx.domain) designated = (*cx.domain)->domain_memory();
  if (!designated) base::fatal("Domain must have valid memory at all times");
  const auto memory = ByteArrayObject::as_bytearray(*designated);
  if (!memory) base::fatal("Domain memory is a ByteArray");
  const std::size_t width = width_of(op.code);
  const bool load = op.code == OpCode::Li8 || op.code == OpCode::Li16 || op.code == OpCode::Li32 ||
                    op.code == OpCode::Lf32 || op.code == OpCode::Lf64;
  const std::int32_t address = OSTREL_TRY(pop(a).coerce_to_i32(cx));
  // Read once the operands are converted: a conversion runs script code.
  std::size_t length = 0;
  // Reads length by reference, so length must be set from the current storage before each call.
  const auto check = [&]() -> R {
    // Tested first because length - width would wrap for a short array: 3 - 4 is a huge unsigned
    // number. Loads and stores report this case with different errors.
    if (length < width)
      return std::unexpected(load ? error::make_error(cx, ErrorId::EndOfFileEncountered)
                                  : error::make_error(cx, ErrorId::IndexOutOfBounds));
    // The whole width must fit: with 1024 bytes and a width of 4, the last valid address is 1020.
    // The sign is tested before the cast, which would make a negative address large.
    if (address < 0 || static_cast<std::size_t>(address) > length - width)
      return std::unexpected(error::make_error(cx, ErrorId::InvalidRange));
    return {};
  };
  if (load) {
    const auto storage = (*memory)->storage().borrow();
    length = storage->bytes.size();
    OSTREL_TRY(check());
    const std::uint8_t* p = storage->bytes.data() + address;
    std::uint64_t bits = 0;
    // Builds the value from the lowest byte up, so memory is little-endian on any host: bytes 01
    // 02 read as 0x0201.
    for (std::size_t i = 0; i < width; ++i) bits |= std::uint64_t{p[i]} << (8 * i);
    switch (op.code) {
      // Narrow loads are not sign-extended: byte 0xFF gives 255. The Sxi ops do that separately.
      case OpCode::Li8: push(a, Value(static_cast<std::int32_t>(bits))); break;
      case OpCode::Li16: push(a, Value(static_cast<std::int32_t>(bits))); break;
      // All 32 bits are used, so FF FF FF FF gives -1.
      case OpCode::Li32: push(a, Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)))); break;
      case OpCode::Lf32:
        push(a, Value(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits)))));
        break;
      default: push(a, Value(std::bit_cast<double>(bits))); break;
    }
    return {};
  }
  const Value value = pop(a);
  std::uint64_t bits = 0;
  switch (op.code) {
    // The value is rounded to float precision before its bits are taken.
    case OpCode::Sf32: bits = std::bit_cast<std::uint32_t>(static_cast<float>(OSTREL_TRY(value.as_f64(cx)))); break;
    case OpCode::Sf64: bits = std::bit_cast<std::uint64_t>(OSTREL_TRY(value.as_f64(cx))); break;
    // Only the low bytes are written later, so Si8 of 257 stores 1.
    default: bits = static_cast<std::uint32_t>(OSTREL_TRY(value.coerce_to_i32(cx))); break;
  }
  // The mutable borrow starts after the value's conversion, so script run by that conversion does
  // not meet a ByteArray that is already borrowed.
  const auto storage = (*memory)->storage().borrow_mut(cx.mc, *memory);
  length = storage->bytes.size();
  // No byte is written before this passes, so a refused store changes nothing.
  OSTREL_TRY(check());
  std::uint8_t* p = storage->bytes.data() + address;
  for (std::size_t i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return {};
}

}  // namespace kestrune::avm2
