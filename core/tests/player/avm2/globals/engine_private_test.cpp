// The library's private helpers, reached through the library's own package
// in a player: stub reports logged once per distinct stub, the fixed
// warnings for wrong argument counts, log_warn's joined text, and the
// string-sharing test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/reflection.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "player_fixture.hpp"

namespace kestrune::avm2 {
namespace {

// Stub reports and argument warnings go to two separate log targets, so a test can check one kind
// and also assert that the other stayed empty.
constexpr std::string_view kTarget = "kestrune_core::avm2::globals::__kestrune__";
constexpr std::string_view kStubTarget = "kestrune_core::stub";

// Calls a function of the library's private package by name.
Result<Value> call_private(Context& cx, std::string_view name, std::vector<Value> args) {
  // The lookup goes through the builtins domain and not the domain of the context. A name that is
  // not found comes back as an error from this helper, just as a failing call does, so the
  // callers' ASSERT_TRUE covers both.
  const Namespace package = Namespace::make(cx.mc, NamespaceKind::Namespace, cx.intern("__kestrune__"), kMaxApiVersion);
  const Value function = OSTREL_TRY(
      Domain::get_defined_value(cx, *cx.avm2.builtins_domain, Multiname::qualified(package, cx.intern(name))));
  return function.call(Value::null(), args, cx);
}

// Keeps the order and the repeats of the log, so comparing with a list checks the number and the
// sequence of warnings too. Records of another level are dropped even when the target matches.
std::vector<std::string> messages(const base::log::Capture& capture, std::string_view target) {
  std::vector<std::string> out;
  for (const base::log::Record& r : capture.records())
    if (r.target == target && r.level == base::log::Level::Warn) out.push_back(r.message);
  return out;
}

class EnginePrivateTest : public ::testing::Test {
protected:
  // Each call makes a new player, and the context lives only while the body runs, so values made
  // inside must not be kept for later. A failing ASSERT in the body leaves only that lambda; the
  // checks after run() still execute.
  template <class F>
  void run(F&& body) {
    auto player = kestrune::testing::make_test_player();
    player.lock()->with_context([&](UpdateContext& update) {
      Context cx = player_context(update, update.avm2.stage_domain);
      body(cx);
    });
  }
};

TEST_F(EnginePrivateTest, AStubIsLoggedTheFirstTimeAndADetailMakesAnotherStub) {
  // The capture is opened before the player starts, so that what the body logs is held until the
  // comparison below.
  base::log::Capture capture("warn");
  run([](Context& cx) {
    const Value cls(cx.intern("flash.display::Stage")), member(cx.intern("quality"));
    // Eight calls in this test give six lines: the two plain method calls share one, the two with
    // a detail share another, and the getter, the setter and the two constructor forms give one
    // each.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(call_private(cx, "stub_method", {cls, member}));
    ASSERT_TRUE(call_private(cx, "stub_method", {cls, member, Value(cx.intern("with a detail"))}));
    ASSERT_TRUE(call_private(cx, "stub_method", {cls, member, Value(cx.intern("with a detail"))}));
    ASSERT_TRUE(call_private(cx, "stub_getter", {cls, member}));
    ASSERT_TRUE(call_private(cx, "stub_setter", {cls, member}));
    ASSERT_TRUE(call_private(cx, "stub_constructor", {cls}));
    // The detail need not be a string: the integer 3 ends up as the text "3" after the class name.
    ASSERT_TRUE(call_private(cx, "stub_constructor", {cls, Value(std::int32_t{3})}));
  });
  EXPECT_EQ(messages(capture, kStubTarget),
            (std::vector<std::string>{"Encountered stub: AVM2 flash.display::Stage.quality()",
                                      "Encountered stub: AVM2 flash.display::Stage.quality() with a detail",
                                      "Encountered stub: AVM2 flash.display::Stage.quality getter",
                                      "Encountered stub: AVM2 flash.display::Stage.quality setter",
                                      "Encountered stub: AVM2 flash.display::Stage constructor",
                                      "Encountered stub: AVM2 flash.display::Stage constructor 3"}));
  EXPECT_TRUE(messages(capture, kTarget).empty());
}

TEST_F(EnginePrivateTest, AWrongArgumentCountWarnsWithTheFixedTextAndReportsNothing) {
  base::log::Capture capture("warn");
  run([](Context& cx) {
    const Value a(cx.intern("a"));
    struct Case {
      std::string_view name;
      std::vector<Value> args;
    };
    // The counts lie just outside what is accepted. stub_method takes two or three arguments, so
    // one and four are tried; stub_constructor takes one or two, so none and three are tried.
    const Case cases[] = {{"stub_getter", {a, a, a}},
                          {"stub_setter", {a}},
                          {"stub_method", {a}},
                          {"stub_method", {a, a, a, a}},
                          {"stub_constructor", {}},
                          {"stub_constructor", {a, a, a}},
                          {"log_warn", {}}};
    for (const Case& c : cases) {
      // A wrong count is no error for the calling script: the call succeeds and gives undefined.
      const Result<Value> result = call_private(cx, c.name, c.args);
      ASSERT_TRUE(result) << c.name;
      EXPECT_TRUE(result->is_undefined()) << c.name;
    }
  });
  // The lines follow the order of the cases. stub_method and stub_constructor each appear twice
  // with the same text, so unlike stub reports these warnings are not limited to one per text.
  EXPECT_EQ(
      messages(capture, kTarget),
      (std::vector<std::string>{
          "(__kestrune__.stub_getter called with wrong args)", "(__kestrune__.stub_setter called with wrong args)",
          "(__kestrune__.stub_method called with wrong args)", "(__kestrune__.stub_method called with wrong args)",
          "(__kestrune__.stub_constructor called with wrong args)",
          "(__kestrune__.stub_constructor called with wrong args)", "(__kestrune__.log_warn called with no arg)"}));
  EXPECT_TRUE(messages(capture, kStubTarget).empty());
}

TEST_F(EnginePrivateTest, LogWarnJoinsItsArgumentsWithBlanks) {
  base::log::Capture capture("warn");
  run([](Context& cx) {
    // Null is written out as "null" and not skipped, and the number 1 needs no conversion by the
    // caller. The second call shows that a single argument gets no blank around it.
    ASSERT_TRUE(call_private(cx, "log_warn", {Value(std::int32_t{1}), Value(cx.intern("a")), Value::null()}));
    ASSERT_TRUE(call_private(cx, "log_warn", {Value(2.5)}));
  });
  EXPECT_EQ(messages(capture, kTarget), (std::vector<std::string>{"1 a null", "2.5"}));
}

TEST_F(EnginePrivateTest, AnErrorWhileMakingTheTextReachesTheCallerAndNothingIsLogged) {
  base::log::Capture capture("warn");
  run([](Context& cx) {
    // An object that has no string form: its toString is not a function.
    const Object thrower = ScriptObject::new_object(cx);
    // The property sits on the object itself, so it is found before the inherited toString, and
    // the number 5 cannot be called.
    ScriptObject::set_dynamic_property(cx.mc, thrower, cx.intern("toString"), Value(std::int32_t{5}));
    // The convertible "x" comes first, so logging piece by piece would leave a trace here; the
    // whole text has to be ready before anything is logged.
    EXPECT_FALSE(call_private(cx, "log_warn", {Value(cx.intern("x")), Value(thrower)}));
    EXPECT_FALSE(call_private(cx, "stub_method", {Value(thrower), Value(cx.intern("m"))}));
  });
  EXPECT_TRUE(messages(capture, kTarget).empty());
  EXPECT_TRUE(messages(capture, kStubTarget).empty());
}

TEST_F(EnginePrivateTest, IsDependentTellsASharedBufferFromAnOwnedOne) {
  run([](Context& cx) {
    const AvmString owned = AvmString::new_utf8(cx.mc, "abcdef");
    // The range from 1 up to but not including 4 of "abcdef" reads "bcd", the same text as
    // same_text below, which has its own buffer. Only the storage differs, so a comparison of
    // contents could not give the expected answers.
    const AvmString shared = AvmString::new_dependent(cx.mc, owned, 1, 4);
    const AvmString same_text = AvmString::new_utf8(cx.mc, "bcd");
    EXPECT_TRUE(call_private(cx, "isDependent", {Value(shared)})->as_bool());
    EXPECT_FALSE(call_private(cx, "isDependent", {Value(owned)})->as_bool());
    EXPECT_FALSE(call_private(cx, "isDependent", {Value(same_text)})->as_bool());
    // Null is answered with false and raises no error.
    EXPECT_FALSE(call_private(cx, "isDependent", {Value::null()})->as_bool());
  });
}

// The description's top-level metadata is a stub: reported once.
TEST_F(EnginePrivateTest, DescribingMetadataReportsItsStubOnce) {
  base::log::Capture capture("warn");
  run([](Context& cx) {
    for (int i = 0; i < 2; ++i) {
      const Value args[] = {Value(std::int32_t{5}), Value(std::int32_t{64 | 256})};
      // The native function is called directly here, not through call_private. Both rounds must
      // return an object, so the missing second log line cannot come from a failed call.
      const Result<Value> d = globals::avm_reflect::describe_type_json(cx, Value(), args);
      ASSERT_TRUE(d && d->is_object());
    }
  });
  EXPECT_EQ(
      messages(capture, kStubTarget),
      (std::vector<std::string>{"Encountered stub: AVM2 avm_reflect.describeTypeJSON() with top-level metadata"}));
}

}  // namespace
}  // namespace kestrune::avm2
