// The ops the optimizer makes of a run of ops answer as the run does: the
// same results over every kind of operand, the same valueOf calls, errors
// caught by the same handlers and the clock checked where the branch
// checked it. Each case runs with the optimizer on (the fused op) and off
// (the run itself).
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>

#include "../interp_fixture.hpp"

namespace kestrune::avm2::testing {
namespace {

using Build = std::function<void(Program&, BodySpec&)>;

int value_of_calls = 0;
Result<Value> counted_five(Context&, Value, std::span<const Value>) {
  ++value_of_calls;
  return Value(5);
}
Result<Value> throwing_value_of(Context& cx, Value, std::span<const Value>) {
  return std::unexpected(Error::from_value(cx, Value(cx.intern("thrown"))));
}

Object object_with_value_of(Context& cx, TestRoot& root, NativeMethod value_of) {
  Object o = ScriptObject::make(cx.mc, cx.avm2.class_defs().object, std::nullopt);
  ScriptObject::set_dynamic_property(cx.mc, o, cx.intern("valueOf"), native_function(cx, "valueOf", value_of));
  root.keep.push_back(o);
  return o;
}

// Every kind of value a register may hold: ints about the constants and at
// the ends of the range, Numbers (NaN and -0 among them), the primitives
// that convert, and an object whose valueOf counts its calls.
std::vector<std::pair<std::string, Value>> operands(Context& cx, TestRoot& root) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {
      {"int 5", Value(5)},
      {"int 4", Value(4)},
      {"int 6", Value(6)},
      {"int -5", Value(-5)},
      {"int 0", Value(0)},
      {"int max", Value(std::numeric_limits<std::int32_t>::max())},
      {"int min", Value(std::numeric_limits<std::int32_t>::min())},
      {"number 5", Value(5.0)},
      {"number 4.5", Value(4.5)},
      {"number -7", Value(-7.0)},
      {"number -0", Value(-0.0)},
      {"number 3e9", Value(3e9)},
      {"NaN", Value(nan)},
      {"undefined", Value()},
      {"null", Value::null()},
      {"true", Value(true)},
      {"string 5", Value(cx.intern("5"))},
      {"string x", Value(cx.intern("x"))},
      {"object", Value(object_with_value_of(cx, root, counted_five))},
  };
}

class FusedOpsTest : public Avm2Test {
protected:
  // The method's op list and, per operand passed as its one argument, what
  // it returned and how often valueOf ran.
  std::pair<std::string, std::string> run_over_operands(bool optimize, const Build& build) {
    std::pair<std::string, std::string> out;
    run([&](Context& cx, TestRoot& root) {
      cx.avm2.optimizer_enabled = optimize;
      Program p;
      BodySpec body;
      body.params = 1;
      body.locals = 2;
      build(p, body);
      const std::uint32_t m = p.add_method(std::move(body));
      const Loaded loaded = load_program(cx, p);
      out.first = verified_ops(cx, loaded, m);
      for (const auto& [name, value] : operands(cx, root)) {
        value_of_calls = 0;
        const Value args[] = {value};
        const Result<Value> r = call_method(cx, loaded, m, args);
        out.second += name + ": " + (r ? describe_value(cx, *r) : message_of(r.error())) + ", valueOf " +
                      std::to_string(value_of_calls) + "\n";
      }
    });
    return out;
  }

  // The fused op is made with the optimizer on and not off, and both
  // answer alike for every operand.
  void expect_same_answers(const Build& build, const std::string& fused, const std::string& what) {
    const auto on = run_over_operands(true, build);
    const auto off = run_over_operands(false, build);
    EXPECT_NE(on.first.find(fused), std::string::npos) << what << "\n" << on.first;
    EXPECT_EQ(off.first.find(fused), std::string::npos) << what << "\n" << off.first;
    EXPECT_EQ(on.second, off.second) << what;
  }
};

TEST_F(FusedOpsTest, ARegisterComparedWithAConstantBranchesAsTheComparisonAndBranchDo) {
  struct Case {
    OpKind branch;
    const char* fused;
  };
  const Case cases[] = {
      {OpKind::IfLt, "IfLocalLessThanInt 1 5 true"},        {OpKind::IfNlt, "IfLocalLessThanInt 1 5 false"},
      {OpKind::IfLe, "IfLocalLessEqualsInt 1 5 true"},      {OpKind::IfNle, "IfLocalLessEqualsInt 1 5 false"},
      {OpKind::IfGt, "IfLocalGreaterThanInt 1 5 true"},     {OpKind::IfNgt, "IfLocalGreaterThanInt 1 5 false"},
      {OpKind::IfGe, "IfLocalGreaterEqualsInt 1 5 true"},   {OpKind::IfNge, "IfLocalGreaterEqualsInt 1 5 false"},
  };
  for (const Case& c : cases) {
    const Build build = [&](Program& p, BodySpec& s) {
      s.code.op(OpKind::GetLocal, 1).op(OpKind::PushInt, p.int_const(5));
      const std::uint32_t taken = s.code.branch(c.branch);
      s.code.op(OpKind::PushString, p.str("fell through")).op(OpKind::ReturnValue);
      s.code.land(taken);
      s.code.op(OpKind::PushString, p.str("jumped")).op(OpKind::ReturnValue);
    };
    expect_same_answers(build, c.fused, c.fused);
  }
}

TEST_F(FusedOpsTest, ArithmeticWithAConstantIntAnswersAsTheTwoOperandOp) {
  struct Case {
    OpKind op;
    const char* fused;
  };
  const Case cases[] = {
      {OpKind::Add, "AddInt"},
      {OpKind::Subtract, "SubtractInt"},
      {OpKind::Multiply, "MultiplyInt"},
      {OpKind::Modulo, "ModuloInt"},
  };
  // Negative, zero and positive constants: -0 products and remainders,
  // overflow past the int range, remainders by zero and by a negative;
  // the result left on the stack or stored by the SetLocal after the op.
  for (const Case& c : cases) {
    for (const std::int32_t k : {5, 0, -5, 1000003}) {
      for (const bool stored : {false, true}) {
        const Build build = [&](Program& p, BodySpec& s) {
          s.locals = 3;
          s.code.op(OpKind::GetLocal, 1).op(OpKind::PushInt, p.int_const(k)).op(c.op);
          // The read and pop between keep the store and the read apart.
          if (stored) s.code.op(OpKind::SetLocal, 2).op(OpKind::GetLocal, 1).op(OpKind::Pop).op(OpKind::GetLocal, 2);
          s.code.op(OpKind::ReturnValue);
        };
        const std::string fused = std::string(c.fused) + " " + std::to_string(k) + (stored ? " SetLocal 2" : "\n");
        expect_same_answers(build, fused, fused);
      }
    }
  }
}

TEST_F(FusedOpsTest, TwoRegisterReadsPushBothInOrder) {
  const Build build = [](Program& p, BodySpec& s) {
    s.locals = 3;
    s.code.op(OpKind::PushInt, p.int_const(10)).op(OpKind::SetLocal, 2);
    s.code.op(OpKind::GetLocal, 1).op(OpKind::GetLocal, 2).op(OpKind::Subtract).op(OpKind::ReturnValue);
  };
  expect_same_answers(build, "GetLocal2 1 2", "GetLocal2");
}

// A valueOf that throws inside the fused op is caught by the handler that
// covered the comparison or the arithmetic it stands for.
TEST_F(FusedOpsTest, AnErrorOfTheFusedOpIsCaughtByTheHandlerOfTheOpItStandsFor) {
  const auto guarded = [](OpKind op) -> Build {
    return [op](Program& p, BodySpec& s) {
      Code& c = s.code;
      c.op(OpKind::GetLocal, 1).op(OpKind::PushInt, p.int_const(3));
      if (op == OpKind::IfLt) {
        const std::uint32_t taken = c.branch(OpKind::IfLt);
        c.op(OpKind::PushString, p.str("fell through")).op(OpKind::ReturnValue);
        c.land(taken);
        c.op(OpKind::PushString, p.str("jumped"));
      } else {
        c.op(op);
      }
      c.op(OpKind::ReturnValue);
      const std::uint32_t end = c.here();
      c.op(OpKind::Pop).op(OpKind::PushString, p.str("caught")).op(OpKind::ReturnValue);
      s.exceptions.push_back(abc::Exception{0, end, end, {}, {}});
    };
  };
  for (const auto& [op, fused] : {std::pair{OpKind::IfLt, "IfLocalLessThanInt"}, std::pair{OpKind::Add, "AddInt"},
                                  std::pair{OpKind::Modulo, "ModuloInt"}}) {
    for (const bool optimize : {true, false}) {
      run([&](Context& cx, TestRoot& root) {
        cx.avm2.optimizer_enabled = optimize;
        Program p;
        BodySpec body;
        body.params = 1;
        body.locals = 2;
        guarded(op)(p, body);
        const std::uint32_t m = p.add_method(std::move(body));
        const Loaded loaded = load_program(cx, p);
        EXPECT_EQ(verified_ops(cx, loaded, m).find(fused) != std::string::npos, optimize) << fused;
        const Value args[] = {Value(object_with_value_of(cx, root, throwing_value_of))};
        const Result<Value> r = call_method(cx, loaded, m, args);
        ASSERT_TRUE(r) << message_of(r.error());
        EXPECT_EQ(describe_value(cx, *r), "string caught") << fused << (optimize ? "" : " (optimizer off)");
      });
    }
  }
}

// A loop whose only branch is the fused op meets the time limit there.
TEST_F(FusedOpsTest, TheFusedBranchChecksTheClock) {
  base::ManualClock clock;
  run([&](Context& cx, TestRoot&) {
    Program p;
    BodySpec s;
    s.locals = 2;
    Code& c = s.code;
    c.op(OpKind::PushInt, p.int_const(0)).op(OpKind::SetLocal, 1);
    const std::uint32_t top = c.here();
    c.op(OpKind::Label).op(OpKind::IncLocalI, 1);
    c.op(OpKind::GetLocal, 1).op(OpKind::PushInt, p.int_const(1'000'000));
    c.branch_to(OpKind::IfLt, top);
    c.op(OpKind::GetLocal, 1).op(OpKind::ReturnValue);
    const std::uint32_t m = p.add_method(std::move(s));
    const Loaded loaded = load_program(cx, p);
    ASSERT_NE(verified_ops(cx, loaded, m).find("IfLocalLessThanInt 1 1000000 true"), std::string::npos);
    cx.avm2.time_limit.clock = &clock;
    cx.avm2.time_limit.max_duration = std::chrono::seconds(1);
    cx.avm2.time_limit.begin_update();
    clock.advance(std::chrono::seconds(2));
    const Result<Value> r = call_method(cx, loaded, m);
    cx.avm2.time_limit.clock = &base::SystemClock::instance();
    ASSERT_FALSE(r) << describe_value(cx, *r);
    ASSERT_TRUE(r.error().is_internal());
    EXPECT_EQ(r.error().internal_message(),
              "A script in this movie has taken too long to execute and has been terminated.");
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
