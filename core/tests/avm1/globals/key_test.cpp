/*
 * Checks the script Key object against a fake system host whose key state the test changes
 * directly. Key methods read the host at the time of the call, so one activation sees keys go down
 * and up. Listener calls are observed through the player's trace list.
 */
#include <gtest/gtest.h>

#include "system_fakes.hpp"
#include "calls.hpp"
#include "core/avm1/action_queue.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;
using kestrune::testing::FakeSystemHost;

TEST(KeyObject, IsDownFollowsTheHeldKeys) {
  Harness h;
  FakeSystemHost host;
  // The player keeps a plain pointer, so the host must live as long as script may ask for keys.
  h.player.system_host = &host;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value key = global(act, "Key");
    const Value space = get(act, key, "SPACE");
    EXPECT_EQ(show(act, call_method(act, key, "isDown", {space})), "false");
    host.keys.pressed_keys.insert(32);
    EXPECT_EQ(show(act, call_method(act, key, "isDown", {space})), "true");
    // The argument is converted to a number, so the string "32" names the space key too.
    EXPECT_EQ(show(act, call_method(act, key, "isDown", {s(act, "32")})), "true");
    // Holding a key down does not make it toggled.
    EXPECT_EQ(show(act, call_method(act, key, "isToggled", {space})), "false");
    host.keys.pressed_keys.erase(32);
    EXPECT_EQ(show(act, call_method(act, key, "isDown", {space})), "false");
    EXPECT_EQ(show(act, call_method(act, key, "getCode", {})), "0");
    EXPECT_EQ(show(act, call_method(act, key, "getAscii", {})), "0");
    // Code and character are separate host fields: the A key has code 65, while the typed "a" is
    // 97.
    host.keys.last_key_code = 65;
    host.keys.last_char = u'a';
    EXPECT_EQ(show(act, call_method(act, key, "getCode", {})), "65");
    EXPECT_EQ(show(act, call_method(act, key, "getAscii", {})), "97");
  });
}

TEST(KeyObject, ConstantsAreFinalAndHidden) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value key = global(act, "Key");
    // The write reports no error, yet SPACE keeps its value 32.
    key.as_object_unchecked().set(act, interned(cx, "SPACE"), Value(5)).value();
    EXPECT_EQ(show(act, get(act, key, "SPACE")), "32");
    EXPECT_TRUE(key.as_object_unchecked().get_keys(act, false).empty());
  });
}

// Leaves one trace line per call, so a repeated delivery would show up in the comparison.
Result<Value> count_key_down(Activation& act, Object, std::span<const Value>) {
  act.context().player.avm_trace("onKeyDown");
  return Value();
}

TEST(KeyObject, ListenersHearTheSystemBroadcast) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value listener = Value(Object::make(act.strings(), Value(act.prototypes().object)));
    listener.as_object_unchecked().set(act, interned(cx, "onKeyDown"), Value(native_fn(cx, count_key_down))).value();
    call_method(act, global(act, "Key"), "addListener", {listener});
    // Sends the event from the native side, as the player would, to reach the listener that script
    // registered.
    notify_system_listeners(cx, handle_of(h.level0()), interned(cx, "Key"), interned(cx, "onKeyDown"), {});
    EXPECT_EQ(h.player.traces, std::vector<std::string>{"onKeyDown"});
  });
}

}  // namespace
}  // namespace kestrune::avm1
