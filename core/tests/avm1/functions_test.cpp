#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/avm1/array_object.hpp"
#include "core/avm1/value_debug.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace {

using testing::Code;
using testing::Harness;
using testing::make_activation;
using testing::run_frame;
using testing::str;
using testing::text;
using Op = swf::avm1::ActionCode;
namespace flags = swf::avm1::types;

constexpr std::string_view kTarget = "kestrune_core::avm1::activation";

// Defines an unnamed function in a frame of the version and gives it.
Object function_of(Harness& h, Context& cx, std::uint8_t version, const Code& define) {
  run_frame(cx, h, define, version);
  const Value f = cx.avm1.pop();
  EXPECT_TRUE(f.is_object());
  return f.as_object_unchecked();
}

Object plain(Context& cx, std::uint8_t version = 7) {
  return Object::make(cx.strings, Value(cx.avm1.environment(version).prototypes.object));
}

// Register 1 counts the calls; the body calls the function in register 0.
Code self_calling_body() {
  Code body;
  body.push_register(1).op(Op::Increment).store_register(1).op(Op::Pop);
  body.push_int(0).push_register(0).push_undefined().op(Op::CallMethod);
  return body;
}

TEST(Functions, SelfRecursionStopsAtTheFunctionLimit) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code frame;
    frame.define_function("", {}, self_calling_body()).store_register(0).op(Op::Pop);
    frame.push_int(0).store_register(1).op(Op::Pop);
    frame.push_int(0).push_register(0).push_undefined().op(Op::CallMethod);
    run_frame(cx, h, frame, 7);
    EXPECT_EQ(cx.avm1.global_registers()[1].as_number_unchecked(), 254);
    EXPECT_TRUE(cx.avm1.halted());
  });
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Error,
                           "255 levels of function recursion were exceeded in one action list. This is probably an "
                           "infinite loop."));
}

TEST(Functions, SelfReadingGetterStopsAtThe66thAccessorCall) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    // The getter counts itself in register 1 and reads its own property.
    Code getter;
    getter.push_register(1).op(Op::Increment).store_register(1).op(Op::Pop);
    getter.push_str("this").op(Op::GetVariable).push_str("x").op(Op::GetMember).op(Op::Return);
    const Object g = function_of(h, cx, 7, Code().define_function("", {}, getter));
    const Object o = plain(cx);
    o.add_property(cx.mc, str(cx, "x"), g, std::nullopt, Attribute::None);
    cx.avm1.global_registers()[1] = Value(0);
    cx.avm1.push(Value(o));
    run_frame(cx, h, Code().push_str("x").op(Op::GetMember), 7);
    cx.avm1.pop();
    // 65 getters ran; the 66th call was refused before running.
    EXPECT_EQ(cx.avm1.global_registers()[1].as_number_unchecked(), 65);
  });
}

// A body that returns [register 1, register 2, register 3].
Code registers_as_array() {
  Code body;
  body.push_register(3).push_register(2).push_register(1).push_int(3).op(Op::InitArray).op(Op::Return);
  return body;
}

Value element(Activation& act, Value array, int i) { return get_element(act, array.as_object_unchecked(), i); }

TEST(Functions, PreloadLayouts) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const std::uint16_t this_args_global = flags::PRELOAD_THIS | flags::PRELOAD_ARGUMENTS | flags::PRELOAD_GLOBAL;
    Activation act = make_activation(cx, h, 7);
    const Object self = plain(cx);
    const Value args[] = {Value(10), Value(20)};
    const Value global(cx.avm1.environment(7).global());

    // Four registers: this in 1, arguments in 2, _global in 3.
    const Object f4 = function_of(h, cx, 7, Code().define_function2("", 4, this_args_global, {}, registers_as_array()));
    const Value r4 = *f4.call(act, str(cx, "f"), Value(self), args);
    EXPECT_TRUE(element(act, r4, 0).eq(Value(self)));
    const Value arguments = element(act, r4, 1);
    ASSERT_TRUE(arguments.is_object());
    EXPECT_EQ(*length(act, arguments.as_object_unchecked()), 2);
    EXPECT_EQ(element(act, arguments, 1).as_number_unchecked(), 20);
    EXPECT_TRUE(arguments.as_object_unchecked().get(act, str(cx, "callee"))->eq(Value(f4)));
    EXPECT_TRUE(arguments.as_object_unchecked().get(act, str(cx, "caller"))->is_null());
    EXPECT_TRUE(element(act, r4, 2).eq(global));

    // Two registers: arguments and _global fall past the count and are
    // dropped; registers 2 and 3 read the global ones, untouched.
    cx.avm1.global_registers()[2] = Value(str(cx, "g2"));
    cx.avm1.global_registers()[3] = Value(str(cx, "g3"));
    const Object f2 = function_of(h, cx, 7, Code().define_function2("", 2, this_args_global, {}, registers_as_array()));
    const Value r2 = *f2.call(act, str(cx, "f"), Value(self), args);
    EXPECT_TRUE(element(act, r2, 0).eq(Value(self)));
    EXPECT_EQ(text(element(act, r2, 1).as_string_unchecked()), "g2");
    EXPECT_EQ(text(element(act, r2, 2).as_string_unchecked()), "g3");

    // On the root there is no parent but the stage: _global takes the
    // register _parent would have used.
    const Object fp = function_of(
        h, cx, 7,
        Code().define_function2("", 3, flags::PRELOAD_PARENT | flags::PRELOAD_GLOBAL | flags::SUPPRESS_ARGUMENTS, {},
                                registers_as_array()));
    const Value rp = *fp.call(act, str(cx, "f"), Value(self), {});
    EXPECT_TRUE(element(act, rp, 0).eq(global));
    EXPECT_TRUE(element(act, rp, 1).is_undefined());

    // Parameters in registers and as locals; a missing argument is undefined.
    Code body;
    body.push_str("b").op(Op::GetVariable).push_register(1).op(Op::Add2).op(Op::Return);
    const Object fa = function_of(h, cx, 7, Code().define_function2("", 2, 0, {{1, "a"}, {0, "b"}}, body));
    const Value ab[] = {Value(str(cx, "A")), Value(str(cx, "B"))};
    EXPECT_EQ(text(fa.call(act, str(cx, "f"), Value(self), ab)->as_string_unchecked()), "BA");
    EXPECT_EQ(text(fa.call(act, str(cx, "f"), Value(self), std::span(ab, 1))->as_string_unchecked()), "undefinedA");
  });
}

// Functions whose parameters all live in registers, numbered from 1 in
// order or otherwise, with and without `this` preloaded: each register
// holds its argument, and one without an argument (or of no parameter) is
// undefined, for fewer arguments than parameters, as many and more.
TEST(Functions, ParametersInRegistersTakeTheirArguments) {
  struct Case {
    const char* what;
    std::uint16_t flags;
    std::vector<Code::Param> params;
    std::size_t given;
    std::vector<std::string> registers;  // 1 to 3
  };
  const std::uint16_t none = flags::SUPPRESS_THIS | flags::SUPPRESS_ARGUMENTS | flags::SUPPRESS_SUPER;
  const std::uint16_t with_this = flags::PRELOAD_THIS | flags::SUPPRESS_ARGUMENTS | flags::SUPPRESS_SUPER;
  const std::vector<Code::Param> in_order = {{1, "a"}, {2, "b"}};
  const std::vector<Code::Param> apart = {{1, "a"}, {3, "b"}};
  const std::vector<Code::Param> after_this = {{2, "a"}, {3, "b"}};
  const Case cases[] = {
      {"in order, none given", none, in_order, 0, {"undefined", "undefined", "undefined"}},
      {"in order, one given", none, in_order, 1, {"10", "undefined", "undefined"}},
      {"in order, two given", none, in_order, 2, {"10", "20", "undefined"}},
      {"in order, three given", none, in_order, 3, {"10", "20", "undefined"}},
      {"apart, one given", none, apart, 1, {"10", "undefined", "undefined"}},
      {"apart, three given", none, apart, 3, {"10", "undefined", "20"}},
      {"after this, one given", with_this, after_this, 1, {"[object Object]", "10", "undefined"}},
      {"after this, three given", with_this, after_this, 3, {"[object Object]", "10", "20"}},
  };
  for (const Case& c : cases) {
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      Activation act = make_activation(cx, h, 7);
      const Object f = function_of(h, cx, 7, Code().define_function2("", 4, c.flags, c.params, registers_as_array()));
      const Value args[] = {Value(10), Value(20), Value(30)};
      const Value got = *f.call(act, str(cx, "f"), Value(plain(cx)), std::span(args, c.given));
      std::vector<std::string> shown;
      for (int i = 0; i < 3; ++i) shown.push_back(text(*element(act, got, i).to_string(act)));
      EXPECT_EQ(shown, c.registers) << c.what;
    });
  }
}

TEST(Functions, OldCallersRunTheBodyOverTheClipItIsCalledOn) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    auto other = h.new_clip(cx, root, "other", h.level0(), 5);
    const Object root_object = *h.level0()->object;
    const Object other_object = *other->object;
    Activation act5 = make_activation(cx, h, 5);
    root_object.set_local_value(act5, str(cx, "v"), Value(str(cx, "root")));
    other_object.set_local_value(act5, str(cx, "v"), Value(str(cx, "other")));
    const Code body = Code().push_str("v").op(Op::GetVariable).op(Op::Return);
    // Defined on the root in SWF 5, called as a method of the other clip.
    gc::Gc<testing::FakeClip>::write(cx.mc, h.level0()).swf_version = 5;
    const Object f5 = function_of(h, cx, 5, Code().define_function("", {}, body));
    EXPECT_EQ(text(f5.call(act5, str(cx, "f"), Value(other_object), {})->as_string_unchecked()), "other");
    // A SWF 6 function called from SWF 6 keeps the chain it was defined in.
    gc::Gc<testing::FakeClip>::write(cx.mc, h.level0()).swf_version = 6;
    Activation act6 = make_activation(cx, h, 6);
    const Object f6 = function_of(h, cx, 6, Code().define_function("", {}, body));
    EXPECT_EQ(text(f6.call(act6, str(cx, "f"), Value(other_object), {})->as_string_unchecked()), "root");
  });
}

TEST(Functions, ConstructDropsTheBodysReturnValue) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code frame;
    frame.define_function("C", {}, Code().push_int(0).op(Op::InitObject).op(Op::Return));
    frame.push_int(0).push_str("C").op(Op::NewObject);
    run_frame(cx, h, frame, 7);
    const Value made = cx.avm1.pop();
    ASSERT_TRUE(made.is_object());
    Activation act = make_activation(cx, h, 7);
    const Value c = h.level0()->object->get(act, str(cx, "C")).value();
    EXPECT_TRUE(made.as_object_unchecked().get(act, str(cx, "__constructor__"))->eq(c));
    const Value prototype = *c.as_object_unchecked().get(act, str(cx, "prototype"));
    EXPECT_TRUE(made.as_object_unchecked().get(act, str(cx, "__proto__"))->eq(prototype));
  });
}

TEST(Calls, CallFunctionThisIsTheHolder) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const Code body = Code().push_str("this").op(Op::GetVariable).op(Op::Return);
    const Object f = function_of(h, cx, 7, Code().define_function("", {}, body));
    const Object global = cx.avm1.environment(7).global();
    global.define_value(cx.mc, str(cx, "onGlobal"), Value(f), Attribute::None);
    const Object with_object = plain(cx);
    with_object.define_value(cx.mc, str(cx, "onWith"), Value(f), Attribute::None);
    h.level0()->object->define_value(cx.mc, str(cx, "onClip"), Value(f), Attribute::None);
    Code frame;
    frame.push_int(0).push_str("onClip").op(Op::CallFunction);
    frame.push_int(0).push_str("onGlobal").op(Op::CallFunction);
    run_frame(cx, h, frame, 7);
    const Value on_global = cx.avm1.pop();
    const Value on_clip = cx.avm1.pop();
    EXPECT_TRUE(on_global.eq(Value(global)));
    // The clip's object is pushed as a clip value.
    ASSERT_TRUE(on_clip.is_movie_clip());
    Activation act = make_activation(cx, h, 7);
    EXPECT_TRUE(on_clip.as_clip_unchecked().resolve(act)->object == *h.level0()->object);
    cx.avm1.push(Value(with_object));
    run_frame(cx, h, Code().with(Code().push_int(0).push_str("onWith").op(Op::CallFunction)), 7);
    EXPECT_TRUE(cx.avm1.pop().eq(Value(with_object)));
  });
}

TEST(Calls, ArgumentCountsAroundTheInlineRoomReachTheBody) {
  // arguments.length * 1000 + the last argument, called by CallFunction and
  // by CallMethod; and a function whose parameters all live in registers,
  // past the frame's inline registers, giving its last and first.
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code body;
    body.push_str("arguments").op(Op::GetVariable).push_str("length").op(Op::GetMember);
    body.push_int(1000).op(Op::Multiply);
    body.push_str("arguments").op(Op::GetVariable);
    body.push_str("arguments").op(Op::GetVariable).push_str("length").op(Op::GetMember).op(Op::Decrement);
    body.op(Op::GetMember).op(Op::Add2).op(Op::Return);
    const Object f = function_of(h, cx, 7, Code().define_function("", {}, body));
    h.level0()->object->define_value(cx.mc, str(cx, "f"), Value(f), Attribute::None);
    std::vector<Code::Param> params;
    for (std::uint8_t r = 1; r <= 11; ++r) params.push_back({r, "p" + std::to_string(r)});
    const Object g = function_of(
        h, cx, 7,
        Code().define_function2("", 12, flags::SUPPRESS_THIS | flags::SUPPRESS_ARGUMENTS | flags::SUPPRESS_SUPER,
                                params, Code().push_register(11).push_register(1).op(Op::Subtract).op(Op::Return)));
    h.level0()->object->define_value(cx.mc, str(cx, "g"), Value(g), Attribute::None);
    for (const int count : {1, 2, 8, 9, 11, 20}) {
      // Arguments pushed last first: argument i is (i + 1) * 10.
      Code frame;
      for (int i = count - 1; i >= 0; --i) frame.push_int((i + 1) * 10);
      frame.push_int(count).push_str("f").op(Op::CallFunction);
      for (int i = count - 1; i >= 0; --i) frame.push_int((i + 1) * 10);
      frame.push_int(count).push_str("_root").op(Op::GetVariable).push_str("f").op(Op::CallMethod);
      for (int i = count - 1; i >= 0; --i) frame.push_int((i + 1) * 10);
      frame.push_int(count).push_str("g").op(Op::CallFunction);
      run_frame(cx, h, frame, 7);
      const Value by_registers = cx.avm1.pop();
      const Value by_method = cx.avm1.pop();
      const Value by_function = cx.avm1.pop();
      const double expected = count * 1000 + count * 10;
      EXPECT_EQ(by_function.as_number_unchecked(), expected) << count << " arguments";
      EXPECT_EQ(by_method.as_number_unchecked(), expected) << count << " arguments";
      if (count >= 11) EXPECT_EQ(by_registers.as_number_unchecked(), 100) << count << " arguments";
      else EXPECT_TRUE(std::isnan(by_registers.as_number_unchecked())) << count << " arguments";
    }
  });
}

// A call of a function whose parameters are registers 1 and 2, written as
// one Push of the count and a pool name and then CallFunction, leaves the
// stack and the log as the same call written as separate Pushes: the
// arguments' order, what the body leaves
// or takes below its result, a Return on an empty stack, an end without a
// Return, a Return inside a Try with and without the finally's own Return,
// `this` and a clip's object returned (which the call pushes as the clip's
// value), more arguments than parameters, a clip value among them and a
// count past the stack. Each form runs twice over one slice: the second run
// is of kept code, linked throughout.
TEST(Calls, PooledCallsLeaveTheStackAsCallsOfPushedNames) {
  constexpr std::uint16_t kNoThis = flags::SUPPRESS_THIS | flags::SUPPRESS_ARGUMENTS | flags::SUPPRESS_SUPER;
  constexpr std::uint16_t kThis = flags::SUPPRESS_ARGUMENTS | flags::SUPPRESS_SUPER;
  struct Case {
    const char* what;
    std::uint16_t flags;
    Code body;
    std::function<void(Code&)> arguments;
    int count;
  };
  const auto one = [](Code& c) { c.push_int(10); };
  const auto three = [](Code& c) { c.push_int(30).push_int(20).push_int(10); };
  const Code returned = Code().push_register(1).op(Op::Return);
  const Case cases[] = {
      {"the argument returned", kNoThis, Code().push_register(1).op(Op::Increment).op(Op::Return), one, 1},
      {"values left below the result", kNoThis, Code().push_int(5).push_int(6).push_register(1).op(Op::Return), one,
       1},
      {"the caller's values taken", kNoThis, Code().op(Op::Pop).op(Op::Pop).push_register(1).op(Op::Return), one, 1},
      {"a Return on an empty stack", kNoThis, Code().op(Op::Pop).op(Op::Pop).op(Op::Pop).op(Op::Return), one, 1},
      {"no Return", kNoThis, Code().push_int(4), one, 1},
      {"a Return in a Try", kNoThis,
       Code().try_catch_finally(returned, std::nullopt, Code().push_int(3).op(Op::Pop)), one, 1},
      {"a Return in a Try and in its finally", kNoThis,
       Code().try_catch_finally(returned, std::nullopt, Code().push_int(3).op(Op::Return)), one, 1},
      {"this returned", kThis, Code().push_str("this").op(Op::GetVariable).op(Op::Return), one, 1},
      {"a clip's object returned", kNoThis, Code().op(Op::Pop).op(Op::Pop).op(Op::Return), one, 1},
      {"more arguments than parameters", kNoThis,
       Code().push_register(1).push_register(2).op(Op::Subtract).op(Op::Return), three, 3},
      {"a clip value among the arguments", kNoThis, returned,
       [](Code& c) { c.push_str("_root").op(Op::GetVariable); }, 1},
      {"a count past the stack", kNoThis, returned, one, 5},
  };
  for (const Case& c : cases) {
    std::vector<std::string> shown[2];
    std::size_t underflows[2] = {0, 0};
    for (const bool pooled : {false, true}) {
      Harness h;
      base::log::Capture log("warn");
      h.mutate([&](Context& cx, testing::TestRoot&) {
        Code code;
        code.constant_pool({"f"}).define_function2("f", 3, c.flags, {{1, "a"}, {2, "b"}}, c.body);
        // (The pool's name read first, so that the call finds it remembered.)
        code.push_constant(0).op(Op::GetVariable).op(Op::Pop).push_int(7).push_int(8);
        c.arguments(code);
        if (pooled) code.push_int_and_constant(c.count, 0);
        else code.push_int(c.count).push_str("f");
        code.op(Op::CallFunction).push_str("after");
        const SwfSlice slice = code.slice(7);
        for (int run = 0; run < 2; ++run) {
          // Below the frame's values, the clip's object as it is, for a body
          // that pops down to it and returns it.
          cx.avm1.truncate_stack(0);
          cx.avm1.push(Value(*h.level0()->object));
          const auto values = testing::run_and_take(h, cx, slice, 7);
          Activation activation = make_activation(cx, h, 7);
          shown[pooled].push_back("run " + std::to_string(run) + ":");
          std::vector<Value> stack(cx.avm1.stack().begin(), cx.avm1.stack().end());
          stack.insert(stack.end(), values.begin(), values.end());
          for (const Value& v : stack) {
            const std::string kind = v.is_movie_clip() ? "clip " : v.is_object() ? "object " : "";
            shown[pooled].push_back(kind + text(*v.to_string(activation)));
          }
        }
      });
      for (const base::log::Record& r : log.records())
        if (r.message.find("Stack underflow") != std::string::npos) ++underflows[pooled];
    }
    EXPECT_EQ(shown[true], shown[false]) << c.what;
    EXPECT_EQ(underflows[true], underflows[false]) << c.what;
  }
}

// One call site, in the body of g, made by two functions g1 and g2 defined
// from it under two constant pools: its pool name is "f" in g1 and "h" in
// g2, which live on the same clip. Calls of each in turn each reach their
// own name's function, whatever the call before them found.
TEST(Calls, OneCallSiteOfTwoPoolsCallsEachPoolsName) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    constexpr std::uint16_t kNoThis = flags::SUPPRESS_THIS | flags::SUPPRESS_ARGUMENTS | flags::SUPPRESS_SUPER;
    const Code pool_f = Code().constant_pool({"f"});
    const Code pool_h = Code().constant_pool({"h"});
    const Code g_body = Code().push_int_and_constant(0, 0).op(Op::CallFunction).op(Op::Return);
    // make(which): g under the pool {"h"} when `which`, else under {"f"}.
    Code make;
    make.push_register(1).if_true(static_cast<std::int16_t>(pool_f.size() + 5)).append_code(pool_f);
    make.jump(static_cast<std::int16_t>(pool_h.size())).append_code(pool_h);
    make.define_function2("", 1, kNoThis, {}, g_body).op(Op::Return);
    Code frame;
    frame.define_function2("f", 1, kNoThis, {}, Code().push_int(1).op(Op::Return));
    frame.define_function2("h", 1, kNoThis, {}, Code().push_int(2).op(Op::Return));
    frame.define_function2("make", 2, kNoThis, {{1, "which"}}, make);
    frame.push_bool(false).push_int(1).push_str("make").op(Op::CallFunction).store_register(1).op(Op::Pop);
    frame.push_bool(true).push_int(1).push_str("make").op(Op::CallFunction).store_register(2).op(Op::Pop);
    for (int round = 0; round < 3; ++round)
      for (const std::uint8_t g : {1, 2}) frame.push_int(0).push_register(g).push_undefined().op(Op::CallMethod);
    const auto values = testing::run_and_take(h, cx, frame, 7);
    std::vector<double> got;
    for (const Value& v : values) got.push_back(v.is_number() ? v.as_number_unchecked() : -1);
    EXPECT_EQ(got, (std::vector<double>{1, 2, 1, 2, 1, 2}));
  });
}

TEST(Calls, SuperCallsReachTheBaseConstructorAndMethods) {
  // B(v) sets this.b = v, B.prototype.m gives this.b * 2; D extends B, its
  // constructor runs super(v + 1) and D.prototype.m2 gives super.m() + 1.
  // Both calls go through the super object: the empty-named call runs the
  // base constructor on `this`, the named one the base's method.
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    Code set_b;
    set_b.push_str("this").op(Op::GetVariable).push_str("b").push_str("v").op(Op::GetVariable).op(Op::SetMember);
    const Object base = function_of(h, cx, 7, Code().define_function("", {"v"}, set_b));
    Code super_call;
    super_call.push_str("v").op(Op::GetVariable).push_int(1).op(Op::Add2).push_int(1);
    super_call.push_str("super").op(Op::GetVariable).push_undefined().op(Op::CallMethod).op(Op::Pop);
    const Object derived = function_of(h, cx, 7, Code().define_function("", {"v"}, super_call));
    cx.avm1.push(Value(derived));
    cx.avm1.push(Value(base));
    run_frame(cx, h, Code().op(Op::Extends), 7);
    Code twice_b;
    twice_b.push_str("this").op(Op::GetVariable).push_str("b").op(Op::GetMember).push_int(2).op(Op::Multiply);
    const Object m = function_of(h, cx, 7, Code().define_function("", {}, twice_b.op(Op::Return)));
    base.get(act, str(cx, "prototype"))->as_object_unchecked().define_value(cx.mc, str(cx, "m"), Value(m),
                                                                              Attribute::None);
    Code super_method;
    super_method.push_int(0).push_str("super").op(Op::GetVariable).push_str("m").op(Op::CallMethod);
    super_method.push_int(1).op(Op::Add2).op(Op::Return);
    const Object m2 = function_of(h, cx, 7, Code().define_function("", {}, super_method));
    derived.get(act, str(cx, "prototype"))->as_object_unchecked().define_value(cx.mc, str(cx, "m2"), Value(m2),
                                                                                 Attribute::None);
    const Object instance = *derived.construct(act, std::vector<Value>{Value(10)}).value().as_object();
    EXPECT_EQ(instance.get(act, str(cx, "b"))->as_number_unchecked(), 11);
    cx.avm1.push(Value(0));
    cx.avm1.push(Value(instance));
    cx.avm1.push(Value(str(cx, "m2")));
    run_frame(cx, h, Code().op(Op::CallMethod), 7);
    EXPECT_EQ(cx.avm1.pop().as_number_unchecked(), 23);
  });
}

// The base clip of each frame the native is called from, and the clip swap
// the getter makes: the clip `a` is removed and a new clip takes its name.
struct BaseClips {
  std::vector<DisplayHandle> seen;
  std::optional<gc::Gc<testing::FakeClip>> removed;
  std::optional<gc::Gc<testing::FakeClip>> replacement;
};
BaseClips g_base_clips;

Result<Value> note_base_clip(Activation& activation, Object, std::span<const Value>) {
  g_base_clips.seen.push_back(activation.base_clip());
  return Value();
}
Result<Value> replace_clip_a(Activation& activation, Object, std::span<const Value>) {
  gc::Mutation& mc = activation.mc();
  gc::Gc<testing::FakeClip>::write(mc, *g_base_clips.removed).removed = true;
  const auto parent = *(*g_base_clips.removed)->parent;
  gc::Gc<testing::FakeClip>::write(mc, parent).children = {*g_base_clips.replacement};
  return Value();
}

TEST(Calls, EachCallRunsOnItsFunctionsClipWhateverTheCallersClip) {
  // g, defined on clip a, is called by f (also a's) before and after a
  // getter read removes a and puts another clip named "a" in its place:
  // the second call finds its clip by path, as any call does once the clip
  // is gone, though f's frame still runs on the removed one. Between them f
  // calls h, defined on clip b, which runs on b.
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    g_base_clips = {};
    const auto a = h.new_clip(cx, root, "a", h.level0(), 7);
    const auto b = h.new_clip(cx, root, "b", h.level0(), 7);
    auto replacement = cx.mc.make<testing::FakeClip>();
    {
      testing::FakeClip& c = gc::Gc<testing::FakeClip>::write(cx.mc, replacement);
      c.name = "a";
      c.parent = h.level0();
      c.object = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object),
                              NativeObject(native::MovieClip{testing::handle_of(replacement)}));
    }
    root.clips.push_back(replacement);
    g_base_clips.removed = a;
    g_base_clips.replacement = replacement;
    const Object global = cx.avm1.environment(7).global();
    global.define_value(cx.mc, str(cx, "where"), Value(testing::native_fn(cx, note_base_clip)), Attribute::None);
    const Object swapper = plain(cx);
    swapper.add_property(cx.mc, str(cx, "x"), testing::native_fn(cx, replace_clip_a), std::nullopt, Attribute::None);
    global.define_value(cx.mc, str(cx, "swapper"), Value(swapper), Attribute::None);

    const std::uint16_t registers_only = flags::SUPPRESS_THIS | flags::SUPPRESS_ARGUMENTS | flags::SUPPRESS_SUPER;
    const Code g = Code().push_int(0).push_str("where").op(Op::CallFunction).op(Op::Pop);
    // h is b's, and also on _global (a frame of a sees no name of b's).
    Code on_b;
    on_b.define_function2("h", 1, registers_only, {}, g);
    on_b.push_str("_global").op(Op::GetVariable).push_str("h").push_str("h").op(Op::GetVariable).op(Op::SetMember);
    run_stack_frame_for_action(cx, testing::handle_of(b), "[Frame]", on_b.slice(7));
    Code f;
    f.push_int(0).push_str("g").op(Op::CallFunction).op(Op::Pop);
    f.push_int(0).push_str("h").op(Op::CallFunction).op(Op::Pop);
    f.push_str("swapper").op(Op::GetVariable).push_str("x").op(Op::GetMember).op(Op::Pop);
    f.push_int(0).push_str("g").op(Op::CallFunction).op(Op::Pop);
    Code frame;
    frame.define_function2("g", 1, registers_only, {}, g).define_function("f", {}, f);
    // Also on _global: a removed clip's object hides its own properties.
    frame.push_str("_global").op(Op::GetVariable).push_str("g").push_str("g").op(Op::GetVariable).op(Op::SetMember);
    frame.push_int(0).push_str("f").op(Op::CallFunction).op(Op::Pop);
    run_stack_frame_for_action(cx, testing::handle_of(a), "[Frame]", frame.slice(7));

    ASSERT_EQ(g_base_clips.seen.size(), 3u);
    EXPECT_TRUE(g_base_clips.seen[0] == testing::handle_of(a));
    EXPECT_TRUE(g_base_clips.seen[1] == testing::handle_of(b));
    EXPECT_TRUE(g_base_clips.seen[2] == testing::handle_of(replacement));
    g_base_clips = {};
  });
}

Result<Value> remove_clip_a(Activation& activation, Object, std::span<const Value>) {
  gc::Gc<testing::FakeClip>::write(activation.mc(), *g_base_clips.removed).removed = true;
  return Value();
}

// Calls of f by a pool name (the call step the run loop makes itself) end
// as the same calls with the name pushed: what they leave on the stack, the
// log, whether the player halted and the clock's count, when the calls
// recurse to the function limit and one past it, a deep callee throws to a
// Try of an outer function, the clock runs out inside a callee, a callee
// removes its caller's clip, a body returns on an empty stack or runs off
// its end, and calls are made inside a Try and a With. Each program runs on
// clip `a`, from a few clock counts, twice over one slice (the second run
// of kept code).
TEST(Calls, CallsOfAPoolNameEndAsCallsOfAPushedName) {
  constexpr std::uint16_t kNoThis = flags::SUPPRESS_THIS | flags::SUPPRESS_ARGUMENTS | flags::SUPPRESS_SUPER;
  constexpr std::uint32_t kCheck = ScriptTiming::kActionsPerClockCheck;
  // A call of the pool's name `index` with `count` arguments.
  using Call = std::function<void(Code&, int count, std::uint8_t index)>;
  struct Case {
    const char* what;
    // The program, its calls made by `call`; the pool is {"f", "g", "gone"}.
    std::function<Code(const Call&)> program;
    bool times_out = false;
  };
  // f(n) = n == 0 ? 0 : f(n - 1) + 1.
  const auto counting_f = [](const Call& call) {
    Code recurse;
    recurse.push_register(1).push_int(1).op(Op::Subtract);
    call(recurse, 1, 0);
    recurse.push_int(1).op(Op::Add2).op(Op::Return);
    Code body;
    const Code at_0 = Code().push_int(0).op(Op::Return);
    body.push_register(1).push_int(0).op(Op::Equals2).op(Op::Not).if_true(static_cast<std::int16_t>(at_0.size()));
    body.append_code(at_0).append_code(recurse);
    return body;
  };
  // Reads of f and g, so that the calls after them find the names
  // remembered (and the second run's calls take the pool name's step).
  const auto remembered = [](Code& code) -> Code& {
    return code.push_constant(0).op(Op::GetVariable).op(Op::Pop).push_constant(1).op(Op::GetVariable).op(Op::Pop);
  };
  const auto program_of = [](const Code& f_body, const Code& rest) {
    Code code;
    code.constant_pool({"f", "g", "gone"}).define_function2("f", 2, kNoThis, {{1, "n"}}, f_body);
    return code.append_code(rest);
  };
  const auto depth = [&](int n) {
    return [&, n](const Call& call) {
      Code rest;
      remembered(rest).push_str("below").push_int(n);
      call(rest, 1, 0);
      rest.push_str("after");
      return program_of(counting_f(call), rest);
    };
  };
  const Case cases[] = {
      {"recursion to the limit", depth(253)},
      {"recursion past the limit", depth(254)},
      {"a deep throw caught by an outer function's Try",
       [&](const Call& call) {
         // f(n) throws "deep" at n == 0; g catches it around f(20) and
         // returns what it caught, the values pushed in the Try dropped.
         Code f;
         const Code thrown = Code().push_str("deep").op(Op::Throw);
         f.push_register(1).push_int(0).op(Op::Equals2).op(Op::Not).if_true(static_cast<std::int16_t>(thrown.size()));
         f.append_code(thrown);
         Code recurse;
         recurse.push_str("left").push_register(1).push_int(1).op(Op::Subtract);
         call(recurse, 1, 0);
         recurse.op(Op::Return);
         f.append_code(recurse);
         Code tried;
         tried.push_str("pushed in the try").push_int(20);
         call(tried, 1, 0);
         Code caught;
         caught.push_register(1).op(Op::Return);
         Code g;
         g.push_str("below the try").try_catch_finally(tried, caught, std::nullopt, "e", 1);
         Code code = program_of(f, Code());
         remembered(code.define_function2("g", 2, kNoThis, {}, g));
         call(code, 0, 1);
         return code.push_str("after");
       }},
      {"the clock running out in a callee",
       [&](const Call& call) {
         Code rest;
         remembered(rest).push_int(200);
         call(rest, 1, 0);
         return program_of(counting_f(call), rest.push_str("after"));
       },
       true},
      {"a callee removing its caller's clip",
       [&](const Call& call) {
         Code f;
         f.push_int(0).push_str("gone").op(Op::CallFunction).op(Op::Pop).push_int(5).op(Op::Return);
         Code g;
         g.push_int(0);
         call(g, 1, 0);
         g.push_str("not reached in g").op(Op::Return);
         Code rest;
         call(rest, 0, 1);
         rest.push_str("not reached");
         Code code = program_of(f, Code());
         return remembered(code.define_function2("g", 1, kNoThis, {}, g)).append_code(rest);
       }},
      {"a Return on an empty stack and a body run off its end",
       [&](const Call& call) {
         Code f;
         f.op(Op::Pop).op(Op::Pop).op(Op::Return);
         Code g;
         g.push_int(7);
         Code rest;
         rest.push_int(3);
         call(rest, 1, 0);
         call(rest, 0, 1);
         Code code = program_of(f, Code());
         return remembered(code.define_function2("g", 1, kNoThis, {}, g)).append_code(rest.push_str("after"));
       }},
      {"calls inside a Try and a With",
       [&](const Call& call) {
         Code tried;
         tried.push_int(3);
         call(tried, 1, 0);
         Code within;
         within.push_int(2);
         call(within, 1, 0);
         Code rest;
         remembered(rest).try_catch_finally(tried, std::nullopt, std::nullopt);
         rest.push_str("_root").op(Op::GetVariable).with(within).push_str("after");
         return program_of(counting_f(call), rest);
       }},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> starts = c.times_out
                                                  ? std::vector<std::uint32_t>{kCheck - 700, kCheck - 431, kCheck - 2}
                                                  : std::vector<std::uint32_t>{0};
    for (const std::uint32_t start : starts) {
      std::vector<std::string> shown[2];
      for (const bool pooled : {false, true}) {
        // (The name pushed by the same one Push, so that both count alike.)
        const Call call = [pooled](Code& code, int count, std::uint8_t index) {
          static constexpr std::string_view kNames[] = {"f", "g", "gone"};
          if (pooled) {
            code.push_int_and_constant(count, index);
          } else {
            std::vector<std::uint8_t> p{7};
            for (int k = 0; k < 4; ++k)
              p.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * k)));
            p.push_back(0);
            p.insert(p.end(), kNames[index].begin(), kNames[index].end());
            p.push_back(0);
            code.raw(0x96, p);
          }
          code.op(Op::CallFunction);
        };
        Harness h;
        base::log::Capture log("warn");
        h.mutate([&](Context& cx, testing::TestRoot& root) {
          g_base_clips = {};
          const auto a = h.new_clip(cx, root, "a", h.level0(), 7);
          g_base_clips.removed = a;
          const Object global = cx.avm1.environment(7).global();
          global.define_value(cx.mc, str(cx, "gone"), Value(testing::native_fn(cx, remove_clip_a)), Attribute::None);
          if (c.times_out) cx.timing.max_execution_duration = std::chrono::nanoseconds(0);
          const SwfSlice slice = c.program(call).slice(7);
          for (int run = 0; run < 2; ++run) {
            gc::Gc<testing::FakeClip>::write(cx.mc, a).removed = false;
            cx.timing.timed_out = false;
            cx.timing.action_count = start;
            cx.avm1.truncate_stack(0);
            run_stack_frame_for_action(cx, testing::handle_of(a), "[Frame]", slice);
            Activation activation = make_activation(cx, h, 7);
            shown[pooled].push_back("run " + std::to_string(run) + ", count " + std::to_string(cx.timing.action_count) +
                                    (cx.avm1.halted() ? ", halted:" : ":"));
            for (const Value& v : cx.avm1.stack()) shown[pooled].push_back(text(*v.to_string(activation)));
          }
          g_base_clips = {};
        });
        for (const base::log::Record& r : log.records()) shown[pooled].push_back(r.target + ": " + r.message);
      }
      EXPECT_EQ(shown[true], shown[false]) << c.what << " from " << start;
      // What each program is for, seen in the calls by a pushed name.
      std::string all;
      for (const std::string& line : shown[false]) all += line + "\n";
      const std::string_view what = c.what;
      if (what == "recursion to the limit") {
        EXPECT_NE(all.find("253\nafter"), std::string::npos);
      } else if (what == "recursion past the limit") {
        EXPECT_NE(all.find("255 levels of function recursion were exceeded"), std::string::npos);
      } else if (what.starts_with("a deep throw")) {
        EXPECT_NE(all.find("below the try\ndeep\nafter"), std::string::npos);
      } else if (c.times_out) {
        EXPECT_NE(all.find("halted"), std::string::npos) << start;
      } else if (what.starts_with("a callee removing")) {
        EXPECT_EQ(all.find("not reached"), std::string::npos);
      }
    }
  }
}

TEST(Calls, CallMethodOnUndefinedPopsEverythingAndPushesUndefined) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const std::size_t before = cx.avm1.stack_len();
    run_frame(cx, h, Code().push_int(1).push_int(2).push_int(2).push_undefined().push_str("m").op(Op::CallMethod), 7);
    ASSERT_EQ(cx.avm1.stack_len(), before + 1);
    EXPECT_TRUE(cx.avm1.pop().is_undefined());
  });
}

TEST(Try, CatchRegisterWithoutLocalRegistersIsGlobal) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const std::size_t before = cx.avm1.stack_len();
    // The try body leaves values behind before throwing: they are cut away.
    Code body = Code().push_int(7).push_int(8).push_int(42).op(Op::Throw);
    run_frame(cx, h, Code().try_catch_finally(body, Code(), std::nullopt, "", 1), 7);
    EXPECT_EQ(cx.avm1.global_registers()[1].as_number_unchecked(), 42);
    EXPECT_EQ(cx.avm1.stack_len(), before);
    EXPECT_FALSE(cx.avm1.halted());
  });
}

TEST(Try, CatchVariableAndFinallyPrecedence) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    // catch (e) stores through the scope chain: on the clip.
    run_frame(cx, h, Code().try_catch_finally(Code().push_int(3).op(Op::Throw), Code(), std::nullopt, "e"), 7);
    EXPECT_EQ(h.level0()->object->get(act, str(cx, "e"))->as_number_unchecked(), 3);

    // return 5 in finally wins over the thrown value.
    Code body;
    body.try_catch_finally(Code().push_int(1).op(Op::Throw), std::nullopt, Code().push_int(5).op(Op::Return));
    const Object f = function_of(h, cx, 7, Code().define_function("", {}, body));
    auto result = f.call(act, str(cx, "f"), Value(), {});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->as_number_unchecked(), 5);

    // A throw out of the catch body still runs finally, then propagates.
    Code rethrow;
    rethrow.try_catch_finally(Code().push_int(1).op(Op::Throw), Code().push_int(2).op(Op::Throw),
                              Code().push_int(9).store_register(2).op(Op::Pop));
    const Object g = function_of(h, cx, 7, Code().define_function("", {}, rethrow));
    auto escaped = g.call(act, str(cx, "g"), Value(), {});
    ASSERT_FALSE(escaped);
    EXPECT_EQ(escaped.error().thrown_value().as_number_unchecked(), 2);
    EXPECT_EQ(cx.avm1.global_registers()[2].as_number_unchecked(), 9);
  });
}

TEST(Try, TimeOutIsNotCaught) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    cx.avm1.global_registers()[1] = Value(0);
    // The try body loops until the clock passes the limit.
    h.clock.step_per_read = std::chrono::seconds(20);
    Code body = Code().jump(-5);
    run_frame(cx, h, Code().try_catch_finally(body, Code().push_int(1).store_register(1), std::nullopt), 7);
    EXPECT_EQ(cx.avm1.global_registers()[1].as_number_unchecked(), 0);
    EXPECT_TRUE(cx.avm1.halted());
  });
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Error,
                           "A script in this movie has taken too long to execute and has been terminated."));
}

TEST(With, NullNumberAndReturn) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const std::size_t before = cx.avm1.stack_len();
    run_frame(cx, h, Code().push_null().with(Code().push_int(1)), 7);
    EXPECT_EQ(cx.avm1.stack_len(), before);

    cx.avm1.environment(7).prototypes.number.define_value(cx.mc, str(cx, "marker"), Value(str(cx, "num")),
                                                          Attribute::None);
    run_frame(cx, h, Code().push_int(5).with(Code().push_str("marker").op(Op::GetVariable)), 7);
    EXPECT_EQ(text(cx.avm1.pop().as_string_unchecked()), "num");

    Code body;
    body.push_str("o").op(Op::GetVariable).with(Code().push_int(9).op(Op::Return)).push_int(1).op(Op::Return);
    const Object f = function_of(h, cx, 7, Code().define_function("", {"o"}, body));
    Activation act = make_activation(cx, h, 7);
    const Value o[] = {Value(plain(cx))};
    EXPECT_EQ(f.call(act, str(cx, "f"), Value(), o)->as_number_unchecked(), 9);
  });
}

TEST(With, DefineLocalSkipsWithObjectsLackingTheName) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object lacking = plain(cx);
    const Object holding = plain(cx);
    holding.define_value(cx.mc, str(cx, "k"), Value(0), Attribute::None);
    cx.avm1.push(Value(lacking));
    run_frame(cx, h, Code().with(Code().push_str("k").push_int(3).op(Op::DefineLocal)), 7);
    EXPECT_FALSE(lacking.has_own_property(act, str(cx, "k")));
    EXPECT_EQ(h.level0()->object->get(act, str(cx, "k"))->as_number_unchecked(), 3);
    cx.avm1.push(Value(holding));
    run_frame(cx, h, Code().with(Code().push_str("k").push_int(4).op(Op::DefineLocal)), 7);
    EXPECT_EQ(holding.get(act, str(cx, "k"))->as_number_unchecked(), 4);
  });
}

// Bodies nested `levels` deep, innermost pushing 1.
Code nested(int levels, bool use_try) {
  Code inner = Code().push_int(1);
  for (int i = 0; i < levels; ++i) {
    Code outer;
    if (use_try) outer.try_catch_finally(inner, std::nullopt, std::nullopt);
    else outer.push_int(0).with(inner);
    inner = outer;
  }
  return inner;
}

TEST(Nesting, DeepWithAndTryEndTheRun) {
  for (bool use_try : {false, true}) {
    Harness h;
    base::log::Capture log;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      const std::size_t before = cx.avm1.stack_len();
      run_frame(cx, h, nested(200, use_try), 7);
      EXPECT_EQ(cx.avm1.stack_len(), before + 1);
      cx.avm1.pop();
      run_frame(cx, h, nested(3000, use_try), 7);
      EXPECT_TRUE(cx.avm1.halted());
      while (cx.avm1.stack_len() > before) cx.avm1.pop();
    });
    EXPECT_TRUE(log.contains(kTarget, base::log::Level::Error,
                             "Blocks were nested too deeply in one action list. This is probably an infinite loop."));
  }
}

}  // namespace
}  // namespace kestrune::avm1

namespace kestrune::avm1 {
namespace {

TEST(Classes, ExtendsAndInstanceOf) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object base = function_of(h, cx, 7, Code().define_function("", {}, Code()));
    const Object derived = function_of(h, cx, 7, Code().define_function("", {}, Code()));
    cx.avm1.push(Value(derived));
    cx.avm1.push(Value(base));
    run_frame(cx, h, Code().op(Op::Extends), 7);
    const Object prototype = derived.get(act, str(cx, "prototype"))->as_object_unchecked();
    EXPECT_TRUE(prototype.get(act, str(cx, "constructor"))->eq(Value(base)));
    EXPECT_TRUE(prototype.get(act, str(cx, "__constructor__"))->eq(Value(base)));
    // Both links are hidden from enumeration.
    EXPECT_TRUE(prototype.get_keys(act, false).empty());
    const Object instance = *derived.construct(act, {}).value().as_object();
    cx.avm1.push(Value(instance));
    cx.avm1.push(Value(base));
    run_frame(cx, h, Code().op(Op::InstanceOf), 7);
    EXPECT_TRUE(cx.avm1.pop().as_bool_unchecked());
    cx.avm1.push(Value(5));
    cx.avm1.push(Value(base));
    run_frame(cx, h, Code().op(Op::InstanceOf), 7);
    EXPECT_FALSE(cx.avm1.pop().as_bool_unchecked());
  });
}

}  // namespace
}  // namespace kestrune::avm1
