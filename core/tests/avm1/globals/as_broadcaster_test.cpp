/*
 * Drives the broadcaster object end to end: adding, removing and broadcasting to listeners,
 * including listeners that leave mid-broadcast, removed clips and a replaced list. The native
 * listener functions write to a log object on the global object, whose own native function appends
 * "name:argument" strings to a C++ vector in the fixture. The tests then compare that vector with
 * the expected call order, so both who was called and in which sequence are checked. The set-up
 * must run before a test adds listeners, because it installs the array methods, the log and the
 * broadcaster itself.
 */
#include <gtest/gtest.h>

#include "calls.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/as_broadcaster.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

// Listener methods record (listener name, first argument) in a log array on
// the global object; "bye" also removes its listener from the broadcaster.
Result<Value> record(Activation& act, Object self, std::span<const Value> args) {
  // The log is looked up by name at call time, because a native function has no captured state;
  // without set_up there would be no "log" to find.
  const Object g = act.environment().global();
  const Value log = OSTREL_TRY(g.get(act, interned(act.context(), "log")));
  const Value name = OSTREL_TRY(self.get(act, interned(act.context(), "name")));
  const Value entry[] = {name, args.empty() ? Value() : args[0]};
  // The two values go through a script-level method call instead of straight into the vector, so a
  // failure there is passed back as this listener's own failure.
  OSTREL_TRY(log.as_object_unchecked().call_method(act, interned(act.context(), "push_entry"), entry,
                                                   ExecutionReason::FunctionCall));
  return Value();
}
// Turns the number stored under "sink" back into a pointer to the fixture's vector and appends one
// "first:second" string, for example "one:1". It reads two arguments without checking the count,
// which holds because record passes exactly two.
Result<Value> push_entry(Activation& act, Object self, std::span<const Value> args) {
  auto& texts = *reinterpret_cast<std::vector<std::string>*>(
      static_cast<std::uintptr_t>(OSTREL_TRY(self.get(act, interned(act.context(), "sink"))).as_number_unchecked()));
  texts.push_back(OSTREL_TRY(args[0].to_string(act)).as_wstr().to_utf8_lossy().into_string() + ":" +
                  OSTREL_TRY(args[1].to_string(act)).as_wstr().to_utf8_lossy().into_string());
  return Value();
}
// Logs first and removes itself second, so its entry appears even though it is gone from the list
// afterwards. The removal happens while the broadcast that called it is still running, which is
// what shifts the later listeners down.
Result<Value> leave(Activation& act, Object self, std::span<const Value> args) {
  OSTREL_TRY(record(act, self, args));
  const Object g = act.environment().global();
  const Value b = OSTREL_TRY(g.get(act, interned(act.context(), "b")));
  const Value me[] = {Value(self)};
  OSTREL_TRY(b.as_object_unchecked().call_method(act, interned(act.context(), "removeListener"), me,
                                                 ExecutionReason::FunctionCall));
  return Value();
}
// Shared by the whole process, so a test that counts must reset it before use.
int pushes = 0;
// Counts the call but stores nothing in the array, which lets a test tell a call to push from a
// real change of the list.
Result<Value> counting_push(Activation&, Object, std::span<const Value>) {
  ++pushes;
  return Value();
}

// Array.prototype.push and splice(i, 1) for these tests (the Array class's
// own members are not part of this set-up).
Result<Value> array_push(Activation& act, Object self, std::span<const Value> args) {
  // The old length is both the index of the new element and the base of the result: with two
  // elements it writes index 2 and returns 3.
  const std::int32_t len = OSTREL_TRY(length(act, self));
  OSTREL_TRY(set_element(act, self, len, args.empty() ? Value() : args[0]));
  return Value(len + 1);
}
// Removes one element by moving the later ones down a place. Only the start index is read; a count
// argument is ignored, so it is usable just for removing a single element.
Result<Value> array_splice_one(Activation& act, Object self, std::span<const Value> args) {
  const std::int32_t len = OSTREL_TRY(length(act, self));
  const auto at = static_cast<std::int32_t>(args[0].as_number_unchecked());
  // Runs upwards so that a value is copied before its slot is overwritten. For [a, b, c] and index
  // 0 the array becomes [b, c, c], and the shorter length below then drops the duplicate at the
  // end.
  for (std::int32_t i = at; i + 1 < len; ++i) OSTREL_TRY(set_element(act, self, i, get_element(act, self, i + 1)));
  OSTREL_TRY(array_object::set_length(act, self, len - 1));
  return Value();
}

// Must stay in place and outlive the calls made on it, since the log object holds the raw address
// of texts. The tests declare it outside the mutate callback for that reason and read texts after
// the callback has ended.
struct Fixture {
  Value b;
  std::vector<std::string> texts;
};

// Builds a plain object with the two members the tests rely on: "name", which record reads back
// from its receiver, and "onX", the method that broadcasts call.
Value listener(Activation& act, std::string_view name, NativeFunction on_x) {
  const Value l = construct(act, global(act, "Object"), {});
  l.as_object_unchecked().define_value(act.mc(), interned(act.context(), "name"), s(act, name), Attribute::None);
  l.as_object_unchecked().define_value(act.mc(), interned(act.context(), "onX"), Value(native_fn(act.context(), on_x)),
                                       Attribute::None);
  return l;
}

// Prepares the globals and turns f.b into a broadcaster. The array methods go on the shared
// prototype, so the listener list finds push and splice by ordinary lookup.
void set_up(Activation& act, Fixture& f) {
  const Object g = act.environment().global();
  const Object array_proto = act.prototypes().array;
  array_proto.define_value(act.mc(), interned(act.context(), "push"), Value(native_fn(act.context(), array_push)),
                           Attribute::DONT_ENUM);
  array_proto.define_value(act.mc(), interned(act.context(), "splice"),
                           Value(native_fn(act.context(), array_splice_one)), Attribute::DONT_ENUM);
  const Value log = construct(act, global(act, "Object"), {});
  log.as_object_unchecked().define_value(act.mc(), interned(act.context(), "push_entry"),
                                         Value(native_fn(act.context(), push_entry)), Attribute::None);
  // The address travels as a double, which is exact for integers up to 2^53.
  log.as_object_unchecked().define_value(act.mc(), interned(act.context(), "sink"),
                                         Value(static_cast<double>(reinterpret_cast<std::uintptr_t>(&f.texts))),
                                         Attribute::None);
  g.define_value(act.mc(), interned(act.context(), "log"), log, Attribute::None);
  f.b = construct(act, global(act, "Object"), {});
  g.define_value(act.mc(), interned(act.context(), "b"), f.b, Attribute::None);
  // Comes last, once the helpers are in place; it gives f.b the listener list and the methods that
  // the tests call.
  call_method(act, global(act, "AsBroadcaster"), "initialize", {f.b});
}

TEST(AsBroadcaster, AddRemoveAndBroadcast) {
  Harness h;
  Fixture f;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    set_up(act, f);
    EXPECT_TRUE(f.b.as_object_unchecked().get_keys(act, false).empty());  // all four hidden
    const Value one = listener(act, "one", record);
    const Value two = listener(act, "two", record);
    EXPECT_TRUE(call_method(act, f.b, "addListener", {one}).as_bool_unchecked());
    // Adding the same listener again still answers true but leaves one entry, so the length below
    // is 2 and not 3.
    EXPECT_TRUE(call_method(act, f.b, "addListener", {one}).as_bool_unchecked());
    EXPECT_TRUE(call_method(act, f.b, "addListener", {two}).as_bool_unchecked());
    EXPECT_EQ(get(act, get(act, f.b, "_listeners"), "length").as_number_unchecked(), 2);
    EXPECT_TRUE(call_method(act, f.b, "broadcastMessage", {s(act, "onX"), Value(1)}).as_bool_unchecked());
    // With no message name there is nothing to send, and the result is undefined instead of a
    // boolean.
    EXPECT_TRUE(call_method(act, f.b, "broadcastMessage", {}).is_undefined());
    EXPECT_TRUE(call_method(act, f.b, "removeListener", {one}).as_bool_unchecked());
    // The second removal finds no match and reports false.
    EXPECT_FALSE(call_method(act, f.b, "removeListener", {one}).as_bool_unchecked());
    EXPECT_TRUE(call_method(act, f.b, "broadcastMessage", {s(act, "onX"), Value(2)}).as_bool_unchecked());
  });
  // The first broadcast reaches both listeners in the order they were added; the second reaches
  // only "two", as "one" has been removed by then.
  EXPECT_EQ(f.texts, (std::vector<std::string>{"one:1", "two:1", "two:2"}));
}

// The list starts as [a, b, c]. While index 0 is being called, "a" removes itself and the list
// becomes [b, c]; the broadcast goes on with index 1, which is now "c", so "b" is never called.
TEST(AsBroadcaster, SelfRemovingListenerSkipsTheNext) {
  Harness h;
  Fixture f;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    set_up(act, f);
    for (const Value l : {listener(act, "a", leave), listener(act, "b", record), listener(act, "c", record)})
      call_method(act, f.b, "addListener", {l});
    call_method(act, f.b, "broadcastMessage", {s(act, "onX"), Value(0)});
  });
  EXPECT_EQ(f.texts, (std::vector<std::string>{"a:0", "c:0"}));
}

TEST(AsBroadcaster, RemovedClipListenerIsSkipped) {
  Harness h;
  Fixture f;
  h.mutate([&](Context& cx, TestRoot& root) {
    Activation act = make_activation(cx, h, 8);
    set_up(act, f);
    const auto clip = h.new_clip(cx, root, "c", h.level0(), 8);
    const Value clip_object(*clip->object);
    clip_object.as_object_unchecked().define_value(cx.mc, interned(cx, "name"), s(act, "clip"), Attribute::None);
    clip_object.as_object_unchecked().define_value(cx.mc, interned(cx, "onX"), Value(native_fn(cx, record)),
                                                   Attribute::None);
    call_method(act, f.b, "addListener", {clip_object});
    call_method(act, f.b, "broadcastMessage", {s(act, "onX"), Value(1)});
    // The clip stays in the listener list; only its removed flag changes, so the missing second
    // entry comes from the broadcast skipping it.
    gc::Gc<testing::FakeClip>::write(cx.mc, clip).removed = true;
    call_method(act, f.b, "broadcastMessage", {s(act, "onX"), Value(2)});
  });
  EXPECT_EQ(f.texts, (std::vector<std::string>{"clip:1"}));
}

TEST(AsBroadcaster, ReplacedPushIsUsedAndMissingListenersAreNoFailure) {
  Harness h;
  Fixture f;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    set_up(act, f);
    pushes = 0;
    get(act, f.b, "_listeners")
        .as_object_unchecked()
        .define_value(cx.mc, interned(cx, "push"), Value(native_fn(cx, counting_push)), Attribute::None);
    // The own property on the list hides the prototype's push. The listener is not stored, yet the
    // answer is true, so the result does not depend on what push did.
    EXPECT_TRUE(call_method(act, f.b, "addListener", {listener(act, "x", record)}).as_bool_unchecked());
    EXPECT_EQ(pushes, 1);
    // "_listeners" is DONT_DELETE; a script may still replace it with a non-array.
    f.b.as_object_unchecked().define_value(cx.mc, cx.common().str_u_listeners(), Value(5), Attribute::None);
    // With the number 5 in place of the list, adding still reports true, while removing reports
    // false because nothing can be found.
    EXPECT_TRUE(call_method(act, f.b, "addListener", {listener(act, "y", record)}).as_bool_unchecked());
    EXPECT_FALSE(call_method(act, f.b, "removeListener", {Value(1)}).as_bool_unchecked());
    // Calls the C++ entry point directly to separate the two layers of the result: the call
    // succeeds, and the boolean inside says that no listener was reached.
    auto broadcast = as_broadcaster::broadcast_internal(act, f.b.as_object_unchecked(), {}, interned(cx, "onX"));
    ASSERT_TRUE(broadcast.has_value());
    EXPECT_FALSE(*broadcast);
  });
}

}  // namespace
}  // namespace kestrune::avm1
