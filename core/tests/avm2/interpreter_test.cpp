// The interpreter loop: control flow, handlers, the time limit, the shared
// stacks and the checks that keep hostile bodies inside their window.
#include <chrono>
#include <functional>

#include "interp_fixture.hpp"

namespace kestrune::avm2::testing {
namespace {

using Build = std::function<void(Program&, BodySpec&)>;

// Every with_method call assembles its own Program, so constants and method numbers do not carry
// over between the cases of a test. The result reaches the check as a Result, not unwrapped,
// because many tests expect an error. Tests that need several methods, or state read before the
// call, use run directly.
class InterpreterTest : public Avm2Test {
protected:
  // Builds one method and calls it with the global object as receiver.
  template <class F>
  void with_method(Build build, F&& check) {
    run([&](Context& cx, TestRoot&) {
      Program p;
      BodySpec method_body;
      // The build callback may add further methods to the program, and those are numbered before
      // the body under test. The number to call is therefore the one add_method returns below, not
      // a fixed 0.
      build(p, method_body);
      const std::uint32_t m = p.add_method(std::move(method_body));
      const Loaded loaded = load_program(cx, p);
      check(cx, loaded, call_method(cx, loaded, m));
    });
  }
};

TEST_F(InterpreterTest, ALoopSumsItsCounter) {
  with_method(
      [](Program&, BodySpec& s) {
        // Local 0 holds the receiver, local 1 the sum and local 2 the counter, so three locals are
        // needed.
        s.locals = 3;
        Code& c = s.code;
        c.push_byte(0).op(OpKind::SetLocal, 1).push_byte(0).op(OpKind::SetLocal, 2);
        // The loop tests at its bottom: this forward jump skips the body on entry, and its target
        // is filled in by land once the test's position is known.
        const std::uint32_t test = c.branch(OpKind::Jump);
        const std::uint32_t body = c.here();
        // The branch back to the body lands on a Label, which marks the target of a backward
        // branch for the verifier.
        c.op(OpKind::Label);
        c.op(OpKind::GetLocal, 1).op(OpKind::GetLocal, 2).op(OpKind::Add).op(OpKind::SetLocal, 1);
        c.op(OpKind::IncLocalI, 2);
        c.land(test);
        c.op(OpKind::GetLocal, 2).push_byte(10);
        // IfLt compares counter < 10, so the body runs for counters 0 to 9 and the sum is 45. The
        // counter is raised after the addition, so 10 itself is not added.
        c.branch_to(OpKind::IfLt, body);
        c.op(OpKind::GetLocal, 1).op(OpKind::ReturnValue);
      },
      [](Context&, const Loaded&, Result<Value> r) {
        ASSERT_TRUE(r) << message_of(r.error());
        // The form is checked as well as the value: adding two integers has to leave an integer,
        // not a floating-point number.
        ASSERT_TRUE(r->is_integer());
        EXPECT_EQ(r->as_integer(), 45);
      });
}

// try { throw v } catch (e:int) { return "int" } catch (e) { return "any" }
Build typed_catch(std::function<void(Program&, Code&)> push_thrown, bool with_catch_all) {
  // The parameters are captured by copy, since the returned callback runs after typed_catch has
  // returned.
  return [=](Program& p, BodySpec& s) {
    Code& c = s.code;
    push_thrown(p, c);
    c.op(OpKind::Throw);
    // The protected range starts at 0 and ends just past the Throw. The first handler begins at
    // that same offset, so the two positions are equal, and the handlers' own code lies outside
    // the range.
    const std::uint32_t end = c.here();
    const std::uint32_t int_handler = c.here();
    // A handler is entered with the thrown value on the operand stack. Pop removes it before the
    // handler pushes its own answer.
    c.op(OpKind::Pop).op(OpKind::PushString, p.str("int")).op(OpKind::ReturnValue);
    const std::uint32_t any_handler = c.here();
    c.op(OpKind::Pop).op(OpKind::PushString, p.str("any")).op(OpKind::ReturnValue);
    // The order of the entries matters. A thrown 5 fits both the int entry and the catch-all, and
    // "int" is expected because the earlier entry wins. Putting the catch-all first would hide the
    // typed handler.
    s.exceptions.push_back(abc::Exception{0, end, int_handler, abc::Index<abc::Multiname>(p.name("int")), {}});
    // An entry without a type name catches every script value. When it is left out, a thrown
    // string matches no entry and leaves the method as an error.
    if (with_catch_all) s.exceptions.push_back(abc::Exception{0, end, any_handler, {}, {}});
  };
}

TEST_F(InterpreterTest, ATypedCatchTakesOnlyItsTypeAndOthersGoOn) {
  struct Case {
    std::function<void(Program&, Code&)> push;
    bool catch_all;
    const char* expected;
  };
  const Case cases[] = {
      {[](Program&, Code& c) { c.push_byte(5); }, true, "int"},
      {[](Program& p, Code& c) { c.op(OpKind::PushString, p.str("s")); }, true, "any"},
      {[](Program& p, Code& c) { c.op(OpKind::PushString, p.str("s")); }, false, "thrown s"},
  };
  for (const Case& k : cases) {
    with_method(typed_catch(k.push, k.catch_all), [&](Context& cx, const Loaded&, Result<Value> r) {
      // Both outcomes are folded into one string so that the table can hold them: a returned value
      // gives its own text, while an escaping one gets the prefix "thrown ".
      std::string got = r ? r->coerce_to_string(cx)->display()
                          : "thrown " + r.error().value().coerce_to_string(cx)->display();
      EXPECT_EQ(got, k.expected);
    });
  }
}

TEST_F(InterpreterTest, AHandlerStartsWithOnlyTheThrownValueAndNoInnerScopes) {
  with_method(
      [](Program&, BodySpec& s) {
        Code& c = s.code;
        // Two scopes are pushed, one plain and one by PushWith, so that the handler has both kinds
        // to drop.
        c.op(OpKind::GetLocal, 0).op(OpKind::PushScope).op(OpKind::GetLocal, 0).op(OpKind::PushWith);
        // The 1 and 2 lie below the thrown 7, so the operand stack is not empty apart from the
        // thrown value when the exception is raised.
        c.push_byte(1).push_byte(2).push_byte(7).op(OpKind::Throw);
        const std::uint32_t end = c.here();
        // The scope depth, then the operand depth, as seen by the handler.
        c.op(OpKind::Pop).op(OpKind::GetScopeObject).u8(0).op(OpKind::ReturnValue);
        s.exceptions.push_back(abc::Exception{0, end, end, {}, {}});
      },
      [](Context&, const Loaded&, Result<Value> r) {
        // GetScopeObject 0 finds no scope: the handler dropped both.
        ASSERT_FALSE(r);
        // Error 1019 is the out-of-range scope index. The global object in the outer scope chain
        // does not count here: GetScopeObject numbers only the scopes that the method itself
        // pushed.
        EXPECT_EQ(id_of(r.error()), 1019);
      });
}

TEST_F(InterpreterTest, StacksAreBalancedAfterAThrowOutOfNestedScopes) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    BodySpec s;
    // Both scopes are still pushed at the Throw, and no exception entry exists, so the error path
    // out of the method has to release them instead of a PopScope.
    s.code.op(OpKind::GetLocal, 0).op(OpKind::PushScope).op(OpKind::GetLocal, 0).op(OpKind::PushScope);
    s.code.push_byte(1).op(OpKind::Throw);
    const std::uint32_t m = p.add_method(std::move(s));
    const Loaded loaded = load_program(cx, p);
    // The sizes are read after loading, so anything the load leaves behind is not blamed on the
    // call.
    const std::size_t scopes = cx.avm2.scopes.size();
    const std::size_t used = cx.avm2.stack.used();
    EXPECT_FALSE(call_method(cx, loaded, m));
    EXPECT_EQ(cx.avm2.scopes.size(), scopes);
    EXPECT_EQ(cx.avm2.stack.used(), used);
    // The call comes from outside any script, so the depth must return to zero and no call may
    // remain recorded as the innermost one.
    EXPECT_EQ(cx.avm2.call_depth, 0u);
    EXPECT_EQ(cx.avm2.innermost_call, nullptr);
  });
}

TEST_F(InterpreterTest, TheTimeLimitPassesACatchAllHandler) {
  base::ManualClock clock;
  run([&](Context& cx, TestRoot&) {
    Program p;
    BodySpec s;
    const std::uint32_t top = s.code.here();
    // Each pass pushes and pops one scope, so the depths at the jump equal those at the Label and
    // the loop can run without end.
    s.code.op(OpKind::Label).op(OpKind::GetLocal, 0).op(OpKind::PushScope).op(OpKind::PopScope);
    s.code.branch_to(OpKind::Jump, top);
    const std::uint32_t end = s.code.here();
    // This handler would return normally if it ever caught the timeout, and the call would then
    // succeed. The failure asserted below shows that it was passed over.
    s.code.op(OpKind::Pop).op(OpKind::ReturnVoid);
    s.exceptions.push_back(abc::Exception{0, end, end, {}, {}});
    const std::uint32_t m = p.add_method(std::move(s));
    const Loaded loaded = load_program(cx, p);
    cx.avm2.time_limit.clock = &clock;
    cx.avm2.time_limit.max_duration = std::chrono::seconds(1);
    // begin_update has to come before the clock moves, so that the two seconds count against the
    // one-second limit. With a manual clock the limit has already passed when the loop starts, and
    // the test need not wait.
    cx.avm2.time_limit.begin_update();
    clock.advance(std::chrono::seconds(2));
    auto r = call_method(cx, loaded, m);
    ASSERT_FALSE(r);
    // The timeout is an internal error and carries no script value, unlike a thrown one, so even a
    // catch-all entry does not receive it.
    ASSERT_TRUE(r.error().is_internal());
    EXPECT_EQ(r.error().internal_message(),
              "A script in this movie has taken too long to execute and has been terminated.");
    // The manual clock is local to this test, so the context is pointed back at the system clock
    // before that object goes away.
    cx.avm2.time_limit.clock = &base::SystemClock::instance();
  });
}

TEST_F(InterpreterTest, EndlessRecursionIsACatchableStackOverflow) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    // f() { return f() }
    BodySpec f;
    // The name f is looked up on the global object at run time, so the body can be assembled
    // before any function of that name exists.
    f.code.op(OpKind::FindPropStrict, p.name("f")).op(OpKind::CallProperty, p.name("f"), 0).op(OpKind::ReturnValue);
    const std::uint32_t fm = p.add_method(std::move(f));
    // try { f() } catch (e) { return e }
    BodySpec g;
    g.code.op(OpKind::FindPropStrict, p.name("f")).op(OpKind::CallProperty, p.name("f"), 0).op(OpKind::ReturnValue);
    // The handler begins where the protected range ends. It returns the caught value, which lets
    // the test inspect the error object as an ordinary result.
    const std::uint32_t end = g.code.here();
    g.code.op(OpKind::Nop).op(OpKind::ReturnValue);
    g.exceptions.push_back(abc::Exception{0, end, end, {}, {}});
    const std::uint32_t gm = p.add_method(std::move(g));
    const Loaded loaded = load_program(cx, p);
    auto method = TranslationUnit::load_method(cx, loaded.tu, fm).value();
    const FunctionObject fn = function_from_method(
        cx, BoundMethod{method, std::nullopt, ScopeChain({Scope{loaded.global, false}}), std::nullopt, std::nullopt});
    // Loading the program does not define f; the test puts the function on the global object
    // itself. This must happen before the call, or FindPropStrict would fail to find the name and
    // the recursion would not start.
    ScriptObject::set_dynamic_property(cx.mc, loaded.global.as_object(), cx.intern("f"), Value(Object(fn)));
    auto r = call_method(cx, loaded, gm);
    ASSERT_TRUE(r) << message_of(r.error());
    auto e = ErrorObject::from(*r);
    ASSERT_TRUE(e);
    EXPECT_EQ(e.value()->id(), 1023);
    EXPECT_EQ(e.value()->message().display(), "Error #1023: Stack overflow occurred.");
    // Every abandoned call of f must have given back its window and its depth, although the error
    // was caught only in the outermost method.
    EXPECT_EQ(cx.avm2.stack.used(), 0u);
    EXPECT_EQ(cx.avm2.call_depth, 0u);
  });
}

// Windows reuse the shared stack: a call's locals beyond its arguments
// start undefined even where an earlier call left values, and a missing
// argument of a closure is undefined too.
TEST_F(InterpreterTest, LocalsStartUndefinedInAReusedWindow) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    // Fills its locals 1 to 3 and its operand stack with 7.
    BodySpec fill;
    fill.locals = 4;
    for (std::uint8_t i = 1; i <= 3; ++i) fill.code.push_byte(7).op(OpKind::SetLocal, i);
    // Three values are pushed and two popped, so the stack part of the window is also written, and
    // the last 7 is returned.
    fill.code.push_byte(7).push_byte(7).push_byte(7).op(OpKind::Pop).op(OpKind::Pop).op(OpKind::ReturnValue);
    const std::uint32_t fill_method = p.add_method(std::move(fill));
    // Reads local 3 (parameters: one, given none by the caller below).
    const auto read = [] {
      BodySpec s;
      s.locals = 4;
      s.params = 1;
      // The two type names are joined: local 3 first, which no argument ever fills, then local 1,
      // the parameter.
      s.code.op(OpKind::GetLocal, 3).op(OpKind::TypeOf).op(OpKind::GetLocal, 1).op(OpKind::TypeOf).op(OpKind::Add);
      s.code.op(OpKind::ReturnValue);
      return s;
    };
    // The same body is added twice because one copy is called as a plain method and the other is
    // loaded as a closure.
    const std::uint32_t read_method = p.add_method(read());
    const std::uint32_t read_closure = p.add_method(read());
    const Loaded loaded = load_program(cx, p);
    ASSERT_TRUE(call_method(cx, loaded, fill_method));
    const Value one[] = {Value(5)};
    auto r = call_method(cx, loaded, read_method, one);
    ASSERT_TRUE(r) << message_of(r.error());
    // The argument 5 lands in local 1 and gives "number". Local 3 gives "undefined"; a 7 left by
    // the earlier call would have given "number" there too.
    EXPECT_EQ(r->as_string().display(), "undefinednumber");
    // The filling method runs again so that old values lie in the window once more before the
    // closure is called.
    ASSERT_TRUE(call_method(cx, loaded, fill_method));
    auto method = TranslationUnit::load_method(cx, loaded.tu, read_closure, true).value();
    const FunctionObject fn = function_from_method(
        cx, BoundMethod{method, std::nullopt, ScopeChain({Scope{loaded.global, false}}), std::nullopt, std::nullopt});
    // The closure declares one parameter but receives none. The call is accepted, and local 1 must
    // read as undefined instead of the old 7.
    auto missing = Value(Object(fn)).call(loaded.global, {}, cx);
    ASSERT_TRUE(missing) << message_of(missing.error());
    EXPECT_EQ(missing->as_string().display(), "undefinedundefined");
  });
}

TEST_F(InterpreterTest, AWindowBeyondTheSharedStackIsRefused) {
  with_method(
      [](Program&, BodySpec& s) {
        // The body needs no stack at all, so only the declared size can cause the error. The
        // request is refused before the window is taken, and the used count stays zero.
        s.max_stack = 1u << 30;
        s.code.op(OpKind::ReturnVoid);
      },
      [](Context& cx, const Loaded&, Result<Value> r) {
        ASSERT_FALSE(r);
        EXPECT_EQ(id_of(r.error()), 1023);
        EXPECT_EQ(cx.avm2.stack.used(), 0u);
      });
}

// Bodies whose stack, scope and slot positions the verifier does not check.
TEST_F(InterpreterTest, OutOfWindowPositionsAreScriptErrors) {
  struct Case {
    const char* what;
    Build build;
    std::int32_t id;
  };
  const Case cases[] = {
      {"pop of an empty stack", [](Program&, BodySpec& s) { s.code.op(OpKind::Pop).op(OpKind::ReturnVoid); }, 1024},
      {"push past max stack",
       [](Program&, BodySpec& s) {
         // The first push fills the only place. The second one has to fail with the stack overflow
         // error instead of writing past the window.
         s.max_stack = 1;
         s.code.push_byte(1).push_byte(2).op(OpKind::ReturnValue);
       },
       1023},
      {"scope object past the scopes",
       [](Program&, BodySpec& s) { s.code.op(OpKind::GetScopeObject).u8(3).op(OpKind::ReturnValue); }, 1019},
      {"slot past the slots",
       [](Program&, BodySpec& s) { s.code.op(OpKind::GetLocal, 0).op(OpKind::GetSlot, 9).op(OpKind::ReturnValue); },
       1026},
      {"set slot past the slots",
       [](Program&, BodySpec& s) {
         // The receiver is the global object, a plain object without a slot 9. The write is
         // refused like the read above.
         s.code.op(OpKind::GetLocal, 0).push_byte(1).op(OpKind::SetSlot, 9).op(OpKind::ReturnVoid);
       },
       1026},
      {"super op without a superclass",
       [](Program& p, BodySpec& s) {
         s.code.op(OpKind::GetLocal, 0).op(OpKind::GetSuper, p.name("x")).op(OpKind::ReturnValue);
       },
       1035},
      {"callstatic of a method of no class",
       [](Program& p, BodySpec& s) {
         BodySpec other;
         other.code.op(OpKind::ReturnVoid);
         // CallStatic names its target by method number, so the other method has to be added first
         // to obtain m.
         const std::uint32_t m = p.add_method(std::move(other));
         s.code.op(OpKind::GetLocal, 0).op(OpKind::CallStatic, m, 0).op(OpKind::ReturnValue);
       },
       1107},
      {"constructsuper without a superclass",
       [](Program&, BodySpec& s) {
         s.code.op(OpKind::GetLocal, 0).op(OpKind::ConstructSuper, 0).op(OpKind::ReturnVoid);
       },
       1035},
  };
  for (const Case& c : cases) {
    with_method(c.build, [&](Context& cx, const Loaded&, Result<Value> r) {
      ASSERT_FALSE(r) << c.what;
      EXPECT_EQ(id_of(r.error()), c.id) << c.what << ": " << message_of(r.error());
      // The window is released on every one of these error paths too.
      EXPECT_EQ(cx.avm2.stack.used(), 0u);
    });
  }
}

TEST_F(InterpreterTest, LookupSwitchTakesTheCaseOfItsIntIndex) {
  struct Case {
    std::function<void(Program&, Code&)> push;
    const char* taken;
  };
  // The table has cases 0 and 1. The indices -1 and 2 lie just outside it on either side and take
  // the default.
  const Case cases[] = {
      {[](Program&, Code& c) { c.push_byte(-1); }, "default"},
      {[](Program&, Code& c) { c.push_byte(0); }, "case 0"},
      {[](Program&, Code& c) { c.push_byte(1); }, "case 1"},
      {[](Program&, Code& c) { c.push_byte(2); }, "default"},
  };
  for (const Case& k : cases) {
    with_method(
        [&](Program& p, BodySpec& s) {
          Code& c = s.code;
          k.push(p, c);
          const std::uint32_t at = c.here();
          // The offsets are written as zeros and filled in below, once the targets are known. The
          // u30 holds the highest case index, not the number of cases, so 1 announces two cases.
          c.op(OpKind::LookupSwitch).s24(0).u30(1).s24(0).s24(0);
          const std::uint32_t def = c.here();
          c.op(OpKind::PushString, p.str("default")).op(OpKind::ReturnValue);
          const std::uint32_t case0 = c.here();
          c.op(OpKind::PushString, p.str("case 0")).op(OpKind::ReturnValue);
          const std::uint32_t case1 = c.here();
          c.op(OpKind::PushString, p.str("case 1")).op(OpKind::ReturnValue);
          const auto put = [&](std::uint32_t pos, std::uint32_t target) {
            // Offsets count from the opcode itself, not from the end of the instruction. The
            // instruction is 11 bytes long (1 + 3 + 1 + 3 + 3), so the default block directly
            // after it has offset 11.
            const std::int32_t rel = static_cast<std::int32_t>(target - at);
            // An s24 is stored with its low byte first: 11 becomes the bytes 11, 0, 0.
            for (int i = 0; i < 3; ++i) c.bytes[pos + i] = static_cast<std::uint8_t>(rel >> (8 * i));
          };
          // The default offset follows the opcode byte. The case count takes one byte at 4, so the
          // case offsets start at 5 and 8.
          put(at + 1, def);
          put(at + 5, case0);
          put(at + 8, case1);
        },
        [&](Context& cx, const Loaded&, Result<Value> r) {
          ASSERT_TRUE(r) << message_of(r.error());
          EXPECT_EQ(r->coerce_to_string(cx)->display(), k.taken);
        });
  }
}

TEST_F(InterpreterTest, ReturnVoidGivesTheDefaultOfTheReturnType) {
  run([&](Context& cx, TestRoot&) {
    Program p;
    BodySpec s;
    s.code.op(OpKind::ReturnVoid);
    const std::uint32_t m = p.add_method(std::move(s));
    // BodySpec has no return type, so it is set on the method record directly. This has to precede
    // load_program, which builds the unit from the file.
    p.b.file.methods[m].return_type = abc::Index<abc::Multiname>(p.name("Number"));
    const Loaded loaded = load_program(cx, p);
    auto r = call_method(cx, loaded, m);
    ASSERT_TRUE(r) << message_of(r.error());
    // The declared type is Number, yet the result is the integer 0. Converting undefined to Number
    // would have given NaN instead.
    ASSERT_TRUE(r->is_integer());
    EXPECT_EQ(r->as_integer(), 0);
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
