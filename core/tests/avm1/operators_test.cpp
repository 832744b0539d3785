/*
 * Runs single AVM1 operators as tiny frame scripts and checks the value left on the stack, the
 * order in which operands are converted, and what a throwing conversion leaves behind. Simple
 * operands are encoded in the script as push actions. Objects are pushed on the AVM stack before
 * the script starts, and the operator pops them from there. Results are mostly compared as
 * value_debug text, which tells a string from a number and lets NaN match NaN. The valueOf
 * callbacks share g_order, which is cleared before each measured run.
 */
#include <gtest/gtest.h>

#include "core/avm1/value_debug.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace operators_test {

using testing::Code;
using testing::Harness;
using testing::native_fn;
using testing::run_frame;
using testing::str;
using Op = swf::avm1::ActionCode;

// An operand written as text: "u" undefined, "n" null, "t"/"f" the booleans,
// "'x" the string x, anything else a number.
void push_operand(Code& code, std::string_view operand) {
  // The letters match only as whole operands, so "nan" is not taken for null: it falls through to
  // std::stod, which also reads "inf" and "-0". A lone quote gives the empty string, and text that
  // is not a number makes std::stod throw.
  if (operand == "u") code.push_undefined();
  else if (operand == "n") code.push_null();
  else if (operand == "t" || operand == "f") code.push_bool(operand == "t");
  else if (operand.starts_with('\'')) code.push_str(operand.substr(1));
  else code.push_num(std::stod(std::string(operand)));
}

// One table row. The operands are views, so their text must outlive the row; the table uses string
// literals.
struct Case {
  std::uint8_t version;
  Op op;
  std::vector<std::string_view> operands;  // pushed in this order (left first)
  std::string expected;                    // value_debug of the one value left
};

// Runs the operands and the operator as a frame script; the debug form of
// what it leaves, or a note when it leaves not exactly one value.
std::string run_case(Harness& h, const Case& c) {
  return h.mutate([&](Context& cx, testing::TestRoot&) {
    Code code;
    for (auto operand : c.operands) push_operand(code, operand);
    code.op(c.op);
    // The stack belongs to cx.avm1 and may already hold values, so the depth is compared with the
    // one before the run and not with zero. On a mismatch nothing is popped, and the returned note
    // cannot equal an expected value.
    const std::size_t before = cx.avm1.stack_len();
    run_frame(cx, h, code, c.version);
    if (cx.avm1.stack_len() != before + 1) return std::string("stack of ") + std::to_string(cx.avm1.stack_len());
    return value_debug(cx.avm1.pop());
  });
}

// Rows with the same operands and different versions pin a change of behaviour. For example,
// undefined plus "x" is "x" at version 6 and "undefinedx" at 7, and null counts as 0 at 6 but as
// NaN at 7.
TEST(Operators, VersionTable) {
  // Bit operators work on 32 bits: 4294967301 is 2^32 + 5 and wraps to 5, and a shift by 33 uses
  // 33 mod 32 = 1, so 1 becomes 2. An unsigned shift of -1 by 28 leaves the top four bits, 15.
  // Shifted by 0, all 32 bits stay set, which reads as 4294967295 at versions 7 and 10 but as -1
  // at 8 and 9.
  const std::vector<Case> cases = {
      {7, Op::Add2, {"'1", "2"}, "String(\"12\")"},
      {7, Op::Add2, {"1", "'2"}, "String(\"12\")"},
      {7, Op::Add2, {"t", "1"}, "Number(2)"},
      {6, Op::Add2, {"u", "'x"}, "String(\"x\")"},
      {7, Op::Add2, {"u", "'x"}, "String(\"undefinedx\")"},
      {6, Op::Add2, {"n", "1"}, "Number(1)"},
      {7, Op::Add2, {"n", "1"}, "Number(NaN)"},
      {4, Op::Add, {"'1", "'2"}, "Number(3)"},
      {7, Op::Subtract, {"5", "7"}, "Number(-2)"},
      {7, Op::Multiply, {"'3", "4"}, "Number(12)"},
      {4, Op::Divide, {"1", "0"}, "String(\"#ERROR#\")"},
      {4, Op::Divide, {"1", "-0"}, "String(\"#ERROR#\")"},
      {5, Op::Divide, {"1", "0"}, "Number(Infinity)"},
      {5, Op::Divide, {"0", "0"}, "Number(NaN)"},
      {4, Op::Divide, {"1", "nan"}, "Number(NaN)"},
      {7, Op::Modulo, {"-5", "3"}, "Number(-2)"},
      {7, Op::Modulo, {"5", "0"}, "Number(NaN)"},
      {7, Op::Modulo, {"5", "inf"}, "Number(5)"},
      {7, Op::Increment, {"'4"}, "Number(5)"},
      {7, Op::Decrement, {"u"}, "Number(NaN)"},
      {6, Op::Decrement, {"u"}, "Number(-1)"},
      {4, Op::Equals, {"nan", "nan"}, "Bool(false)"},
      {7, Op::Equals2, {"nan", "nan"}, "Bool(true)"},
      {7, Op::StrictEquals, {"nan", "nan"}, "Bool(true)"},
      {7, Op::StrictEquals, {"1", "'1"}, "Bool(false)"},
      {7, Op::Equals2, {"1", "'1"}, "Bool(true)"},
      {4, Op::Less, {"nan", "1"}, "Bool(false)"},
      {4, Op::Less, {"1", "2"}, "Bool(true)"},
      {7, Op::Less2, {"nan", "1"}, "Undefined"},
      {7, Op::Greater, {"2", "1"}, "Bool(true)"},
      {7, Op::Greater, {"1", "nan"}, "Undefined"},
      {6, Op::And, {"'0", "t"}, "Bool(false)"},
      {7, Op::And, {"'0", "t"}, "Bool(true)"},
      {7, Op::Or, {"f", "0"}, "Bool(false)"},
      {7, Op::Not, {"'"}, "Bool(true)"},
      {7, Op::BitOr, {"4294967301", "0"}, "Number(5)"},
      {7, Op::BitAnd, {"nan", "7"}, "Number(0)"},
      {7, Op::BitXor, {"-1", "0"}, "Number(-1)"},
      {7, Op::BitLShift, {"1", "31"}, "Number(-2147483648)"},
      {7, Op::BitLShift, {"1", "33"}, "Number(2)"},
      {7, Op::BitRShift, {"-8", "1"}, "Number(-4)"},
      {7, Op::BitURShift, {"-1", "0"}, "Number(4294967295)"},
      {8, Op::BitURShift, {"-1", "0"}, "Number(-1)"},
      {9, Op::BitURShift, {"-1", "0"}, "Number(-1)"},
      {10, Op::BitURShift, {"-1", "0"}, "Number(4294967295)"},
      {7, Op::BitURShift, {"-1", "28"}, "Number(15)"},
      {7, Op::CastOp, {"u", "5"}, "Null"},
  };
  // One harness serves all rows, which works because run_case measures the stack relative to its
  // own start.
  Harness h;
  for (const Case& c : cases) {
    std::string operands;
    for (auto o : c.operands) operands += std::string(o) + " ";
    EXPECT_EQ(run_case(h, c), c.expected)
        << swf::avm1::action_kind_name(swf::avm1::action_kind_of(static_cast<std::uint8_t>(c.op))) << " of " << operands
        << "in SWF " << int(c.version);
  }
}

// Records the order of valueOf calls by the tag each object carries.
std::string g_order;
// Appends the object's tag to g_order and returns 1, a number that each operator tested can work
// with. A failed read of the tag is passed on before anything is appended.
Result<Value> value_of_tagged(Activation& act, Object self, std::span<const Value>) {
  const Value tag = OSTREL_TRY(self.get(act, act.common().str_name()));
  g_order += testing::text(tag.as_string_unchecked());
  return Value(1);
}
Result<Value> value_of_throws(Activation& act, Object, std::span<const Value>) {
  return std::unexpected(Error::thrown(Value(act.common().str_true())));
}

// Both properties are the object's own, so this valueOf is found before one on the Object
// prototype. The name serves as the tag that value_of_tagged records.
Object tagged(Context& cx, std::string_view name, NativeFunction value_of) {
  const Object o = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
  o.define_value(cx.mc, cx.common().str_name(), Value(str(cx, name)), Attribute::None);
  o.define_value(cx.mc, cx.common().str_valueOf(), Value(native_fn(cx, value_of)), Attribute::None);
  return o;
}

// Pushes L and R as objects, runs the operator, and gives the valueOf order.
std::string conversion_order(Harness& h, Op op) {
  return h.mutate([&](Context& cx, testing::TestRoot&) {
    g_order.clear();
    // L goes in first, so R is on top of the stack and L is the left operand.
    cx.avm1.push(Value(tagged(cx, "L", value_of_tagged)));
    cx.avm1.push(Value(tagged(cx, "R", value_of_tagged)));
    run_frame(cx, h, Code().op(op), 7);
    // Drops the operator's result so that the next measurement starts from the same depth.
    cx.avm1.pop();
    return g_order;
  });
}

TEST(Operators, ConversionOrder) {
  Harness h;
  // "LR" operators convert the left operand first, although it lies deeper in the stack; "RL"
  // operators convert in the order they pop. Add and Add2 differ here, so one cannot stand in for
  // the other when valueOf has side effects.
  EXPECT_EQ(conversion_order(h, Op::Add), "LR");
  EXPECT_EQ(conversion_order(h, Op::Multiply), "LR");
  EXPECT_EQ(conversion_order(h, Op::Less), "LR");
  EXPECT_EQ(conversion_order(h, Op::Subtract), "RL");
  EXPECT_EQ(conversion_order(h, Op::Divide), "RL");
  EXPECT_EQ(conversion_order(h, Op::BitOr), "RL");
  EXPECT_EQ(conversion_order(h, Op::BitURShift), "RL");
  EXPECT_EQ(conversion_order(h, Op::Add2), "RL");
}

TEST(Operators, ThrowingValueOfLeavesNothingPushed) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    // L's valueOf throws: R was popped and converted before, so both are gone.
    const std::size_t before = cx.avm1.stack_len();
    cx.avm1.push(Value(tagged(cx, "L", value_of_throws)));
    cx.avm1.push(Value(1));
    // The throw ends the frame code: the trace after it never runs.
    run_frame(cx, h, Code().op(Op::Add2).push_str("after").op(Op::Trace), 7);
    // An unchanged depth also shows that no placeholder result was pushed for the failed addition.
    EXPECT_EQ(cx.avm1.stack_len(), before);
    EXPECT_TRUE(h.player.traces.empty());
  });
}

// Returns an object with no prototype, so the conversion has not produced a primitive.
Result<Value> value_of_an_object(Activation& act, Object, std::span<const Value>) {
  return Value(Object::make(act.strings(), std::nullopt));
}
Result<Value> to_string_t(Activation& act, Object, std::span<const Value>) {
  return Value(AvmString::new_utf8(act.mc(), "T"));
}

TEST(Operators, Add2KeepsAnObjectWhoseValueOfGivesAnObject) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    // valueOf gives an object, so the operand stays the object and is
    // printed with its toString.
    const Object o = tagged(cx, "o", value_of_an_object);
    o.define_value(cx.mc, cx.common().str_toString(), Value(native_fn(cx, to_string_t)), Attribute::None);
    cx.avm1.push(Value(o));
    // o is already on the stack, which makes it the left operand: "T" from its toString, then "!".
    run_frame(cx, h, Code().push_str("!").op(Op::Add2), 7);
    EXPECT_EQ(value_debug(cx.avm1.pop()), "String(\"T!\")");
    // Without a valueOf the primitive is undefined.
    cx.avm1.push(Value(Object::make(cx.strings, std::nullopt)));
    // This object has neither a prototype nor a valueOf. At version 7 the resulting undefined
    // prints as "undefined"; the table shows that at version 6 it would add no text.
    run_frame(cx, h, Code().push_str("!").op(Op::Add2), 7);
    EXPECT_EQ(value_debug(cx.avm1.pop()), "String(\"undefined!\")");
  });
}

// The constructor can be empty because the test makes its instance by linking the prototype by
// hand.
Result<Value> construct_nothing(Activation&, Object, std::span<const Value>) { return Value(); }

TEST(Operators, CastOpOfAnInstance) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const Object prototype = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
    const Object c = function_object::make(cx.strings, Executable(construct_nothing),
                                           Value(cx.avm1.environment(7).prototypes.function), prototype);
    // instance has the constructor's prototype on its chain, while `other` goes straight to the
    // Object prototype and so is no instance of c.
    const Object instance = Object::make(cx.strings, Value(prototype));
    const Object other = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
    // The constructor is pushed first and the object to cast on top of it. A successful cast gives
    // back the same object, a failed one gives null.
    cx.avm1.push(Value(c));
    cx.avm1.push(Value(instance));
    run_frame(cx, h, Code().op(Op::CastOp), 7);
    EXPECT_TRUE(cx.avm1.pop().eq(Value(instance)));
    cx.avm1.push(Value(c));
    cx.avm1.push(Value(other));
    run_frame(cx, h, Code().op(Op::CastOp), 7);
    EXPECT_TRUE(cx.avm1.pop().is_null());
  });
}

}  // namespace
}  // namespace kestrune::avm1
