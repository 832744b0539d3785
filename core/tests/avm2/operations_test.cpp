// The operations on values: arithmetic, comparison, conversion, domain
// memory, calls, construction, objects and enumeration.
#include <functional>

#include "core/avm2/byte_array.hpp"
#include "core/avm2/parameters.hpp"
#include "interp_fixture.hpp"

namespace kestrune::avm2::testing {
namespace {

using Push = std::function<void(Program&, Code&)>;

// Runs one short piece of bytecode per eval and compares the described result as text. An error
// comes back as its message in the same string, so a table of cases can expect either one.
class OperationsTest : public Avm2Test {
protected:
  // Runs `code; returnvalue` and describes the result or the error.
  std::string eval(Push code, std::function<void(Context&, const Loaded&)> prepare = {}) {
    // Filled inside the step and returned after it: the values belong to the step's context, but
    // their description is plain text and can leave it.
    std::string out;
    run([&](Context& cx, TestRoot&) {
      Program p;
      BodySpec s;
      // Local 0 is the receiver, which leaves 1 to 3 for the code under test.
      s.locals = 4;
      code(p, s.code);
      // Appended for the caller, so the code passed in has to leave its result on the stack.
      s.code.op(OpKind::ReturnValue);
      const std::uint32_t m = p.add_method(std::move(s));
      const Loaded loaded = load_program(cx, p);
      // Runs after loading and before the call, the point where the global object and the domain's
      // memory exist but the code has not yet used them.
      if (prepare) prepare(cx, loaded);
      auto r = call_method(cx, loaded, m);
      out = r ? describe_value(cx, *r) : message_of(r.error());
    });
    return out;
  }
};

// The left operand is pushed first and lies below the right, so binary(byte(6), byte(3),
// OpKind::Divide) is 6 / 3. Captured by value, since the result is run after this function
// returns.
Push binary(Push left, Push right, OpKind k) {
  return [=](Program& p, Code& c) {
    left(p, c);
    right(p, c);
    c.op(k);
  };
}
// The value sits in the instruction itself, so it covers -128 to 127. Larger integers go through
// the constant pool by way of `integer`.
Push byte(std::int8_t v) {
  return [=](Program&, Code& c) { c.push_byte(v); };
}
Push integer(std::int32_t v) {
  return [=](Program& p, Code& c) { c.op(OpKind::PushInt, p.int_const(v)); };
}
Push number(double v) {
  return [=](Program& p, Code& c) { c.op(OpKind::PushDouble, p.double_const(v)); };
}
Push string(const char* v) {
  return [=](Program& p, Code& c) { c.op(OpKind::PushString, p.str(v)); };
}
// For operations that take no operand in the code, such as pushing null or undefined.
Push simple(OpKind k) {
  return [=](Program&, Code& c) { c.op(k); };
}

TEST_F(OperationsTest, ArithmeticAndComparisonResults) {
  // A comparison with NaN is false whichever side it stands on, even for GreaterEquals, so that
  // operation can't be worked out as the negation of LessThan.
  const double nan = std::nan("");
  // The first word of an expected string tells an int from a number. Adding 1 to 2147483647 leaves
  // the int range and gives a number, while AddI wraps to -2147483648. Dividing 6 by 3 gives an
  // int, but Modulo gives a number even for 7 and 3, and takes its sign from the left operand, so
  // -6 by 3 is -0. A shift count uses its low five bits: 33 shifts by 1.
  const struct {
    Push code;
    const char* expected;
  } cases[] = {
      {binary(integer(2147483647), byte(1), OpKind::Add), "number 2147483648"},
      {binary(integer(2147483647), byte(1), OpKind::AddI), "int -2147483648"},
      {binary(byte(6), byte(3), OpKind::Divide), "int 2"},
      {binary(byte(1), byte(2), OpKind::Divide), "number 0.5"},
      {binary(byte(1), byte(0), OpKind::Divide), "number Infinity"},
      {[](Program&, Code& c) { c.push_byte(0).op(OpKind::Negate); }, "number -0"},
      {binary(string("1"), byte(2), OpKind::Add), "string 12"},
      {binary(byte(1), string("2"), OpKind::Add), "string 12"},
      {binary(simple(OpKind::PushNull), byte(1), OpKind::Add), "number 1"},
      {binary(byte(7), byte(3), OpKind::Modulo), "number 1"},
      {binary(byte(-7), byte(3), OpKind::Modulo), "number -1"},
      {binary(byte(-6), byte(3), OpKind::Modulo), "number -0"},
      {binary(byte(7), byte(-3), OpKind::Modulo), "number 1"},
      {binary(byte(7), byte(0), OpKind::Modulo), "number NaN"},
      {binary(number(7.5), byte(2), OpKind::Modulo), "number 1.5"},
      {binary(number(1099511627777.0), byte(3), OpKind::Modulo), "number 2"},
      {binary(integer(-2147483647 - 1), byte(-1), OpKind::Modulo), "number -0"},
      {binary(integer(65536), integer(65536), OpKind::Multiply), "number 4294967296"},
      {binary(byte(-1), byte(0), OpKind::URShift), "number 4294967295"},
      {binary(byte(1), byte(33), OpKind::LShift), "int 2"},
      {binary(byte(-8), byte(1), OpKind::RShift), "int -4"},
      {[](Program& p, Code& c) { c.op(OpKind::PushInt, p.int_const(255)).op(OpKind::Sxi8); }, "int -1"},
      {[](Program&, Code& c) { c.push_byte(3).op(OpKind::Sxi1); }, "int -1"},
      {[](Program&, Code& c) { c.push_byte(0).op(OpKind::BitNot); }, "int -1"},
      {[](Program& p, Code& c) { c.op(OpKind::PushDouble, p.double_const(1.5)).op(OpKind::Increment); }, "number 2.5"},
      {[](Program&, Code& c) { c.push_byte(1).op(OpKind::Increment); }, "int 2"},
      {[](Program& p, Code& c) { c.op(OpKind::PushInt, p.int_const(-2147483647 - 1)).op(OpKind::NegateI); },
       "int -2147483648"},
      {binary(number(nan), byte(1), OpKind::LessThan), "boolean false"},
      {binary(byte(1), number(nan), OpKind::LessThan), "boolean false"},
      {binary(number(nan), byte(1), OpKind::LessEquals), "boolean false"},
      {binary(number(nan), byte(1), OpKind::GreaterEquals), "boolean false"},
      {binary(byte(2), byte(1), OpKind::GreaterThan), "boolean true"},
      {binary(string("10"), string("9"), OpKind::LessThan), "boolean true"},
      {binary(string("10"), byte(9), OpKind::LessThan), "boolean false"},
      {binary(simple(OpKind::PushNull), simple(OpKind::PushUndefined), OpKind::Equals), "boolean true"},
      {binary(simple(OpKind::PushNull), byte(0), OpKind::Equals), "boolean false"},
      {binary(string("1"), byte(1), OpKind::Equals), "boolean true"},
      {binary(string("1"), byte(1), OpKind::StrictEquals), "boolean false"},
      {[](Program&, Code& c) { c.push_byte(1).op(OpKind::TypeOf); }, "string number"},
      {[](Program&, Code& c) { c.op(OpKind::PushNull).op(OpKind::TypeOf); }, "string object"},
      {[](Program& p, Code& c) { c.op(OpKind::PushString, p.str("2.5")).op(OpKind::ConvertI); }, "int 2"},
      {[](Program&, Code& c) { c.push_byte(-1).op(OpKind::CoerceU); }, "number 4294967295"},
      {[](Program&, Code& c) { c.op(OpKind::PushUndefined).op(OpKind::CoerceS); }, "null"},
      {[](Program&, Code& c) { c.push_byte(0).op(OpKind::Not); }, "boolean true"},
      {[](Program& p, Code& c) { c.op(OpKind::PushString, p.str("<\"&>\n")).op(OpKind::EscXElem); },
       "string &lt;\"&amp;&gt;\n"},
      {[](Program& p, Code& c) { c.op(OpKind::PushString, p.str("<\"&>\n")).op(OpKind::EscXAttr); },
       "string &lt;&quot;&amp;>&#xA;"},
      {[](Program&, Code& c) { c.push_byte(5).op(OpKind::EscXElem); }, "string 5"},
  };
  // A new program is built for each case, so no constant, local or memory carries over to the
  // next.
  for (const auto& c : cases) EXPECT_EQ(eval(c.code), c.expected);
}

TEST_F(OperationsTest, TypeOfAClassIsObject) {
  const auto put_class = [](Context& cx, const Loaded& loaded) {
    auto object_class = ClassObject::of(cx.avm2.class_defs().object);
    ASSERT_TRUE(object_class);
    // Placed on the global object, where GetLex finds it by the name C.
    ScriptObject::set_dynamic_property(cx.mc, loaded.global.as_object(), cx.intern("C"), Value(Object(*object_class)));
  };
  EXPECT_EQ(eval([](Program& p, Code& c) { c.op(OpKind::GetLex, p.name("C")).op(OpKind::TypeOf); }, put_class),
            "string object");
}

TEST_F(OperationsTest, DomainMemoryRangeChecks) {
  const auto two_bytes = [](Context& cx, const Loaded& loaded) {
    // The memory is reached through the domain without setting one up first, so a loaded program's
    // domain already has a byte array.
    const auto memory = ByteArrayObject::as_bytearray(*loaded.domain->domain_memory());
    (*memory)->storage().borrow_mut(cx.mc, *memory)->bytes.resize(2);
  };
  // The default memory holds 1024 bytes. A four-byte read at 1020 ends with byte 1023 and is
  // accepted; at 1021 it would need byte 1024 and is refused.
  EXPECT_EQ(eval([](Program& p, Code& c) { c.op(OpKind::PushInt, p.int_const(1021)).op(OpKind::Li32); }),
            "Error #1506: The specified range is invalid.");
  EXPECT_EQ(eval([](Program& p, Code& c) { c.op(OpKind::PushInt, p.int_const(1020)).op(OpKind::Li32); }), "int 0");
  // A negative address is refused as out of range and does not count back from the end.
  EXPECT_EQ(eval([](Program&, Code& c) { c.push_byte(-1).op(OpKind::Li8); }),
            "Error #1506: The specified range is invalid.");
  EXPECT_EQ(eval([](Program&, Code& c) { c.push_byte(0).op(OpKind::Li32); }, two_bytes),
            "Error #2030: End of file was encountered.");
  // A store takes the address from the top of the stack and the value below it, so this writes 1
  // at address 0. It leaves nothing behind, hence the extra push for the return that eval adds.
  // With two bytes left, a store reports #2006 where the read above gave #2030.
  EXPECT_EQ(eval([](Program&, Code& c) { c.push_byte(1).push_byte(0).op(OpKind::Si32).push_byte(0); }, two_bytes),
            "Error #2006: The supplied index is out of bounds.");
  // The ops read the length the array has now: emptied, nothing is left to read.
  const auto emptied = [](Context& cx, const Loaded& loaded) {
    const auto memory = ByteArrayObject::as_bytearray(*loaded.domain->domain_memory());
    (void)(*memory)->storage().borrow_mut(cx.mc, *memory)->set_length(0, StorageGrowth{});
  };
  EXPECT_EQ(eval([](Program&, Code& c) { c.push_byte(0).op(OpKind::Li8); }, emptied),
            "Error #2030: End of file was encountered.");
  // Little-endian round trip.
  EXPECT_EQ(eval([](Program& p, Code& c) {
              // The value goes first and the address 8 second. The address is pushed again for the
              // load, since the store has used it up.
              c.op(OpKind::PushInt, p.int_const(-123456)).push_byte(8).op(OpKind::Si32);
              c.push_byte(8).op(OpKind::Li32);
            }),
            "int -123456");
  EXPECT_EQ(eval([](Program& p, Code& c) {
              // The low byte comes first: 0x1234 puts 0x34 at address 0, and 0x34 is 52.
              c.op(OpKind::PushInt, p.int_const(0x1234)).push_byte(0).op(OpKind::Si16).push_byte(0).op(OpKind::Li8);
            }),
            "int 52");
}

TEST_F(OperationsTest, DomainMemoryIsTheDomainsByteArray) {
  const auto fill = [](Context& cx, const Loaded& loaded) {
    const auto memory = ByteArrayObject::as_bytearray(*loaded.domain->domain_memory());
    auto storage = (*memory)->storage().borrow_mut(cx.mc, *memory);
    // The bytes 0x01 and 0x80 read low byte first give 0x8001, which is 32769. The load does not
    // extend the sign, so the result stays positive.
    storage->bytes[4] = 0x01;
    storage->bytes[5] = 0x80;
  };
  // Little-endian whatever the array's own byte order.
  EXPECT_EQ(eval([](Program&, Code& c) { c.push_byte(4).op(OpKind::Li16); }, fill), "int 32769");
  std::vector<std::uint8_t> after;
  run([&](Context& cx, TestRoot&) {
    Program p;
    BodySpec s;
    // Stores at the odd address 1, so no alignment is needed. The bytes 0x0D, 0x0C, 0x0B and 0x0A
    // land at 1 to 4.
    s.code.op(OpKind::PushInt, p.int_const(0x0A0B0C0D)).push_byte(1).op(OpKind::Si32).op(OpKind::ReturnVoid);
    const std::uint32_t m = p.add_method(std::move(s));
    const Loaded loaded = load_program(cx, p);
    ASSERT_TRUE(call_method(cx, loaded, m));
    const auto memory = ByteArrayObject::as_bytearray(*loaded.domain->domain_memory());
    const auto storage = (*memory)->storage().borrow();
    // Copies six bytes out of the step. The zeros at 0 and 5 show that the store touched its four
    // bytes and no neighbour.
    after.assign(storage->bytes.begin(), storage->bytes.begin() + 6);
  });
  EXPECT_EQ(after, (std::vector<std::uint8_t>{0, 0x0D, 0x0C, 0x0B, 0x0A, 0}));
}

TEST_F(OperationsTest, CallsAndConstructionOfNonFunctions) {
  EXPECT_EQ(eval([](Program&, Code& c) { c.push_byte(3).op(OpKind::Construct, 0); }),
            "Error #1007: Instantiation attempted on a non-constructor.");
  // Call expects the function below its receiver, so 3 is the function here and null the receiver.
  // The error is about the function.
  EXPECT_EQ(eval([](Program&, Code& c) { c.push_byte(3).op(OpKind::PushNull).op(OpKind::Call, 0); }),
            "Error #1006: value is not a function.");
  // When a name is being looked up, the message for null or undefined ends with that name. Pushing
  // null as a scope, below, has no name and the message stops short.
  EXPECT_EQ(eval([](Program& p, Code& c) { c.op(OpKind::PushNull).op(OpKind::CallProperty, p.name("f"), 0); }),
            "Error #1009: Cannot access a property or method of a null object reference. (accessing field: f)");
  EXPECT_EQ(eval([](Program& p, Code& c) { c.op(OpKind::PushUndefined).op(OpKind::GetProperty, p.name("f")); }),
            "Error #1010: A term is undefined and has no properties. (accessing field: f)");
  // The last push only gives the return that eval adds something to return; the error comes before
  // it.
  EXPECT_EQ(eval([](Program&, Code& c) { c.op(OpKind::PushNull).op(OpKind::PushScope).op(OpKind::PushNull); }),
            "Error #1009: Cannot access a property or method of a null object reference.");
  EXPECT_EQ(eval([](Program& p, Code& c) { c.op(OpKind::FindPropStrict, p.name("nowhere")); }),
            "Error #1065: Variable nowhere is not defined.");
}

TEST_F(OperationsTest, AnObjectLiteralKeepsTheEarlierOfTwoSameNames) {
  EXPECT_EQ(eval([](Program& p, Code& c) {
              // The operand of NewObject counts pairs, not stack entries: 2 takes four values, the
              // pairs a:1 and a:2.
              c.op(OpKind::PushString, p.str("a")).push_byte(1).op(OpKind::PushString, p.str("a")).push_byte(2);
              c.op(OpKind::NewObject, 2).op(OpKind::GetProperty, p.name("a"));
            }),
            "int 1");
}

TEST_F(OperationsTest, ArraysAndIndexedAccess) {
  EXPECT_EQ(eval([](Program& p, Code& c) {
              // NewArray takes three values and fills indices 0 to 2, so the write that follows at
              // index 3 is one past the end and has to extend the array.
              c.push_byte(10).push_byte(20).push_byte(30).op(OpKind::NewArray, 3).op(OpKind::SetLocal, 1);
              // A runtime name is taken from the stack, so the order is object, index, value; the
              // read below leaves out the value.
              c.op(OpKind::GetLocal, 1).push_byte(3).push_byte(40).op(OpKind::SetProperty, p.runtime_name());
              c.op(OpKind::GetLocal, 1).push_byte(3).op(OpKind::GetProperty, p.runtime_name());
            }),
            "int 40");
}

TEST_F(OperationsTest, ForInContinuesIntoThePrototype) {
  const auto put_object = [](Context& cx, const Loaded& loaded) {
    // One property on each level, `o` on the object and `p` on its prototype, so the trace shows
    // both the move to the prototype and its order.
    const Object proto = ScriptObject::new_object(cx);
    ScriptObject::set_dynamic_property(cx.mc, proto, cx.intern("p"), Value(1));
    const Object o = ScriptObject::make(cx.mc, cx.avm2.class_defs().object, proto);
    ScriptObject::set_dynamic_property(cx.mc, o, cx.intern("o"), Value(2));
    ScriptObject::set_dynamic_property(cx.mc, loaded.global.as_object(), cx.intern("O"), Value(o));
  };
  // The log is shared and may hold lines from before, while the check at the end compares the
  // whole of it.
  traced().clear();
  EXPECT_EQ(eval(
                [](Program& p, Code& c) {
                  // Local 1 holds the object and local 2 the position, which starts at 0. HasNext2
                  // updates both of them.
                  c.op(OpKind::GetLex, p.name("O")).op(OpKind::SetLocal, 1).push_byte(0).op(OpKind::SetLocal, 2);
                  // Jumps to the test at the bottom, so that the body is not entered for an object
                  // with nothing to enumerate.
                  const std::uint32_t test = c.branch(OpKind::Jump);
                  const std::uint32_t body = c.here();
                  c.op(OpKind::Label).op(OpKind::FindPropStrict, p.name("trace"));
                  c.op(OpKind::GetLocal, 1).op(OpKind::GetLocal, 2).op(OpKind::NextName);
                  c.op(OpKind::CallPropVoid, p.name("trace"), 1);
                  c.land(test);
                  // When the object runs out, this puts its prototype into local 1 and goes on
                  // from there, so NextName must read both locals again on each round.
                  c.op(OpKind::HasNext2, 1, 2);
                  c.branch_to(OpKind::IfTrue, body);
                  // At the end of the chain local 1 has become null, which is the result expected
                  // below.
                  c.op(OpKind::GetLocal, 1);
                },
                put_object),
            "null");
  EXPECT_EQ(traced(), (std::vector<std::string>{"o", "p"}));
}

// Adds nothing to its base. These tests load several methods at once or look at the returned value
// itself, which eval, with one body and a string, can't offer.
class CallsTest : public Avm2Test {};

TEST_F(CallsTest, ClosuresGetTheGlobalObjectForAnUndefinedReceiver) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    BodySpec inner;
    inner.code.op(OpKind::GetLocal, 0).op(OpKind::ReturnValue);
    // Added before the outer bodies, because NewFunction refers to a method by the index this
    // returns.
    const std::uint32_t im = p.add_method(std::move(inner));
    const auto outer_with = [&](Push receiver) {
      BodySpec s;
      // Leaves the closure below the receiver, the order in which Call takes them, and calls it
      // without arguments.
      s.code.op(OpKind::NewFunction, im);
      receiver(p, s.code);
      s.code.op(OpKind::Call, 0).op(OpKind::ReturnValue);
      return p.add_method(std::move(s));
    };
    const std::uint32_t undefined_receiver = outer_with(simple(OpKind::PushUndefined));
    const std::uint32_t five = outer_with(byte(5));
    const Loaded loaded = load_program(cx, p);
    auto r = call_method(cx, loaded, undefined_receiver);
    ASSERT_TRUE(r) << message_of(r.error());
    EXPECT_TRUE(r->is_object() && r->as_object() == loaded.global.as_object());
    r = call_method(cx, loaded, five);
    ASSERT_TRUE(r) << message_of(r.error());
    // Only undefined was replaced by the global object; a primitive receiver reaches the function
    // as it is.
    EXPECT_EQ(describe_value(cx, *r), "int 5");
  });
}

TEST_F(CallsTest, ArgumentsRestAndDefaults) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    // function(...): arguments
    BodySpec a;
    a.flags = abc::NEED_ARGUMENTS;
    a.params = 1;
    // The receiver is local 0 and the one parameter local 1, so `arguments` arrives in local 2 and
    // three locals are needed.
    a.locals = 3;
    a.code.op(OpKind::GetLocal, 2).op(OpKind::ReturnValue);
    const std::uint32_t am = p.add_method(std::move(a));
    // function(x, y, ...rest): rest
    BodySpec r;
    r.flags = abc::NEED_REST;
    r.params = 2;
    // With two parameters in locals 1 and 2, the rest array comes in local 3.
    r.locals = 4;
    r.code.op(OpKind::GetLocal, 3).op(OpKind::ReturnValue);
    const std::uint32_t rm = p.add_method(std::move(r));
    // function(a:int, b:String = "x"): b
    BodySpec f;
    f.params = 2;
    f.locals = 3;
    f.code.op(OpKind::GetLocal, 2).op(OpKind::ReturnValue);
    const std::uint32_t fm = p.add_method(std::move(f));
    // Types and defaults are written into the method's record directly, after it is added and
    // before the program is loaded. No method may be added while this reference is in use, as that
    // could move the records.
    auto& params = p.b.file.methods[fm].params;
    params[0].kind = abc::Index<abc::Multiname>(p.name("int"));
    params[1].kind = abc::Index<abc::Multiname>(p.name("String"));
    params[1].default_value = abc::DefaultValue{abc::DefaultValueKind::String, p.str("x")};
    const Loaded loaded = load_program(cx, p);

    const Value three[] = {Value(1), Value(2), Value(3)};
    auto args = call_method(cx, loaded, am, three);
    ASSERT_TRUE(args) << message_of(args.error());
    auto array = ArrayObject::from(*args);
    ASSERT_TRUE(array);
    // `arguments` holds what was passed, three values, although the method declares one parameter.
    EXPECT_EQ(array.value()->storage().borrow()->length(), 3u);
    EXPECT_FALSE(tobject::property_is_enumerable(cx, *array, cx.common().str_callee()));

    const Value two[] = {Value(1), Value(2)};
    auto rest = call_method(cx, loaded, rm, two);
    ASSERT_TRUE(rest) << message_of(rest.error());
    ASSERT_TRUE(ArrayObject::from(*rest));
    // Both arguments go to x and y. The rest parameter is then an empty array and not null.
    EXPECT_EQ(ArrayObject::from(*rest).value()->storage().borrow()->length(), 0u);

    const Value one[] = {Value(7)};
    auto b = call_method(cx, loaded, fm, one);
    ASSERT_TRUE(b) << message_of(b.error());
    EXPECT_EQ(describe_value(cx, *b), "string x");
    auto too_many = call_method(cx, loaded, fm, three);
    ASSERT_FALSE(too_many);
    // The method has no name, so the message uses its index: it was the third one added, counting
    // from 0.
    EXPECT_EQ(message_of(too_many.error()),
              "Error #1063: Argument count mismatch on MethodInfo-2(). Expected 2, got 3.");
    // The first parameter has no default, so a call without arguments is too short and gives the
    // same error as one too long.
    auto none = call_method(cx, loaded, fm);
    ASSERT_FALSE(none);
    EXPECT_EQ(id_of(none.error()), 1063);
  });
}

TEST_F(CallsTest, AnIntCatchVariableStartsAtZero) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    BodySpec s;
    s.code.op(OpKind::PushString, p.str("thrown")).op(OpKind::Throw);
    // The offset just after the throw. It is both the end of the protected range and the place of
    // the handler.
    const std::uint32_t end = s.code.here();
    // Drops the caught value first, then makes the catch scope from record 0 and reads its
    // variable, which is in slot 1 and has not been assigned.
    s.code.op(OpKind::Pop).op(OpKind::NewCatch, 0).op(OpKind::GetSlot, 1).op(OpKind::ReturnValue);
    s.exceptions.push_back(abc::Exception{0, end, end, {}, abc::Index<abc::PoolString>(p.name("e"))});
    s.exceptions.push_back(
        abc::Exception{0, 0, 0, abc::Index<abc::Multiname>(p.name("int")), abc::Index<abc::PoolString>(p.name("e"))});
    // The handler in use is untyped; the int-typed record shows the default.
    const std::uint32_t m = p.add_method(std::move(s));
    BodySpec t;
    t.code.op(OpKind::NewCatch, 1).op(OpKind::GetSlot, 1).op(OpKind::ReturnValue);
    // A filler, so that the typed record has index 1 as NewCatch names it. Both ranges are empty:
    // nothing is thrown here, and the scope is made directly.
    t.exceptions.push_back(abc::Exception{0, 0, 0, {}, {}});
    t.exceptions.push_back(
        abc::Exception{0, 0, 0, abc::Index<abc::Multiname>(p.name("int")), abc::Index<abc::PoolString>(p.name("e"))});
    const std::uint32_t n = p.add_method(std::move(t));
    const Loaded loaded = load_program(cx, p);
    auto untyped = call_method(cx, loaded, m);
    ASSERT_TRUE(untyped) << message_of(untyped.error());
    EXPECT_EQ(describe_value(cx, *untyped), "undefined");
    auto typed = call_method(cx, loaded, n);
    ASSERT_TRUE(typed) << message_of(typed.error());
    // An unassigned variable takes the default of its declared type, 0 for int, where the untyped
    // one above is undefined.
    EXPECT_EQ(describe_value(cx, *typed), "int 0");
  });
}

TEST_F(CallsTest, ANullWhereANonNullObjectIsRequiredIsError2007) {
  run([&](Context& cx, TestRoot&) {
    const Value args[] = {Value::null(), Value(2), Value(true)};
    auto r = ParametersExt::get_object_non_null(cx, args, 0, "target");
    ASSERT_FALSE(r);
    EXPECT_EQ(message_of(r.error()), "Error #2007: Parameter target must be non-null.");
    // The plain form reports the same null as an absent object and raises no error, so the choice
    // of function decides whether null is allowed.
    EXPECT_FALSE(ParametersExt::get_object(args, 0));
    // The argument is stored as an int and is converted to 2.0 on the way out.
    EXPECT_EQ(ParametersExt::get_f64(args, 1), 2.0);
    EXPECT_TRUE(ParametersExt::get_bool(args, 2));
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
