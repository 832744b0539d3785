/*
 * Runs small pieces of AVM1 bytecode and queued actions against a fake player, then checks the
 * trace output, the warnings, the log records and the state left in the machine. The bytecode is
 * put together with Code and run on fake clips inside a mutate call, and the collected traces are
 * mostly compared after that call ends. Native calls are observed through record_call, which
 * leaves its receiver and arguments in the globals g_this and g_args. Those globals outlive a
 * test, so a test has to reset or seed them before the call it looks at. The tests cover the
 * action queue, uncaught errors and time-outs, the operand stack and registers, jumps and
 * conditions, error payloads and class registration.
 */
#include <gtest/gtest.h>

#include "core/avm1/function.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace runtime_test {

using testing::Code;
using testing::handle_of;
using testing::Harness;
using testing::make_activation;
using testing::run_frame;
using Op = swf::avm1::ActionCode;

// The log target is part of what the checks match, so these strings have to equal the targets the
// runtime logs under.
constexpr std::string_view kRuntime = "kestrune_core::avm1::runtime";
constexpr std::string_view kActivation = "kestrune_core::avm1::activation";

// The traced text doubles as a marker: the order of the strings in h.player.traces is the order in
// which the pieces of code ran.
Code trace(std::string_view s) {
  Code c;
  c.push_str(s).op(Op::Trace);
  return c;
}

// Counts records, not occurrences: a message holding the text twice adds one. Target and level are
// ignored, so the text has to be specific enough on its own.
std::size_t count_records(const base::log::Capture& log, std::string_view text) {
  std::size_t n = 0;
  for (const auto& r : log.records())
    if (r.message.find(text) != std::string::npos) ++n;
  return n;
}

TEST(ActionQueue, PrioritiesAndRemovedClips) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const auto clip = handle_of(h.level0());
    const auto gone = h.new_clip(cx, root, "gone", h.level0(), 7);
    // Set before anything is queued, so the clip is already removed when the queue runs.
    gc::Gc<testing::FakeClip>::write(cx.mc, gone).removed = true;
    root.queue.queue_action(clip, action_type::Normal{trace("normal").slice(7)}, false);
    root.queue.queue_action(handle_of(gone), action_type::Normal{trace("removed").slice(7)}, false);
    // Differs from the action above in its last argument, true instead of false. That flag lets it
    // run although its clip is removed, while "removed" is dropped.
    root.queue.queue_action(handle_of(gone), action_type::Normal{trace("unload").slice(7)}, true);
    root.queue.queue_action(clip, action_type::Initialize{trace("init").slice(7)}, false);
    // Without a constructor only the listed event code runs; ConstructWithARegisteredClass covers
    // the other form.
    root.queue.queue_action(clip, action_type::Construct{std::nullopt, {trace("construct").slice(7)}}, false);
    run_queued_actions(cx, root.queue);
    EXPECT_TRUE(root.queue.empty());
  });
  // Queued as normal, removed, unload, init, construct. Initialize comes out first, then
  // Construct, then the normal ones, which keep their order among themselves.
  EXPECT_EQ(h.player.traces, (std::vector<std::string>{"init", "construct", "normal", "unload"}));
}

TEST(ActionQueue, OnePriorityRunsInTheOrderQueuedPastItsFirstRoom) {
  Harness h;
  std::vector<std::string> expected;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const auto clip = handle_of(h.level0());
    // A queue starts with room for 32 entries: the 33rd still goes in, at the back.
    for (int i = 0; i < 33; ++i) {
      // Each action traces its own index, so a lost, doubled or misplaced entry shows up as a
      // difference from this list.
      expected.push_back(std::to_string(i));
      root.queue.queue_action(clip, action_type::Normal{trace(expected.back()).slice(7)}, false);
    }
    run_queued_actions(cx, root.queue);
  });
  EXPECT_EQ(h.player.traces, expected);
}

// Empty means that no call was recorded since the last reset, which lets a test tell "not called"
// from "called with another receiver".
std::optional<Object> g_this;
std::vector<Value> g_args;
// Stands in for a script function or constructor. It overwrites what the previous call recorded,
// so only the last call can be inspected.
Result<Value> record_call(Activation&, Object self, std::span<const Value> args) {
  g_this = self;
  // The span only refers to the caller's arguments, so they are copied to be readable after the
  // call.
  g_args.assign(args.begin(), args.end());
  return Value();
}

// Running a Construct action with a class has to link the clip's existing object to the class
// prototype, call the constructor on that object and run the event code as well.
TEST(ActionQueue, ConstructWithARegisteredClass) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const auto clip = h.new_clip(cx, root, "a", h.level0(), 7);
    Environment& env = cx.avm1.environment(7);
    const Object prototype = Object::make(cx.strings, Value(env.prototypes.object));
    const Object constructor = function_object::make(cx.strings, Executable(record_call),
                                                     Value(env.prototypes.function), prototype);
    // Clears what an earlier test may have recorded, so the check below proves a call from this
    // queue run.
    g_this.reset();
    root.queue.queue_action(handle_of(clip), action_type::Construct{constructor, {trace("event").slice(7)}}, false);
    run_queued_actions(cx, root.queue);
    Activation act = make_activation(cx, h, 7);
    const Object object = *clip->object;
    // The prototype is compared by identity: the clip's object must point at this very object, not
    // at one with the same members.
    EXPECT_TRUE(object.proto(act).as_object_unchecked() == prototype);
    ASSERT_TRUE(g_this);
    EXPECT_TRUE(*g_this == object);
    // The clip's object also keeps a link to its constructor, stored under the __constructor__
    // name.
    EXPECT_TRUE(object.get(act, cx.common().str_dunder_constructor())->as_object_unchecked() == constructor);
  });
  EXPECT_EQ(h.player.traces, std::vector<std::string>{"event"});
}

TEST(ActionQueue, MethodEntriesCallWithoutResolve) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    Environment& env = cx.avm1.environment(7);
    const Object o = Object::make(cx.strings, Value(env.prototypes.object));
    const AvmString name = testing::str(cx, "onThing");
    o.define_value(cx.mc, name,
                   Value(function_object::make(cx.strings, Executable(record_call), Value(env.prototypes.function))),
                   Attribute::None);
    // Leaves an empty list, so the two arguments checked at the end can't come from an earlier
    // test.
    g_args.clear();
    root.queue.queue_action(handle_of(h.level0()), action_type::Method{o, name, {Value(1), Value(2)}}, false);
    run_queued_actions(cx, root.queue);
  });
  // Stops the test here if the method was not called, since indexing the empty vector on the next
  // line would be undefined behaviour.
  ASSERT_EQ(g_args.size(), 2u);
  EXPECT_EQ(g_args[1].as_number_unchecked(), 2);
}

TEST(Runtime, BuiltinsRunInBothEnvironments) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code c;
    // The code brings its own constant pool, so constant 0 traces as "v" only if that pool is in
    // force during the run.
    c.constant_pool({"v"}).push_constant(0).op(Op::Trace);
    load_builtins(cx, c.slice(8));
  });
  // One "v" for each of the two environments: a single load runs the same code twice.
  EXPECT_EQ(h.player.traces, (std::vector<std::string>{"v", "v"}));
}

TEST(Runtime, UncaughtThrowLogsAndTheMovieGoesOn) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code c;
    c.push_str("x").op(Op::Throw);
    run_frame(cx, h, c, 7);
    // An uncaught throw ends only the frame it happens in. The machine stays usable, which the
    // "later" frame then shows.
    EXPECT_FALSE(cx.avm1.halted());
    run_frame(cx, h, trace("later"), 7);
  });
  // The log carries the debug form of the thrown value, with its type, while the player's warning
  // shows it converted to text.
  EXPECT_TRUE(log.contains(kActivation, base::log::Level::Warn, "Uncaught AVM1 error: String(\"x\")"));
  EXPECT_EQ(h.player.warnings, std::vector<std::string>{"Uncaught exception, x"});
  EXPECT_EQ(h.player.traces, std::vector<std::string>{"later"});
}

TEST(Runtime, TimeOutHaltsEveryClipAndLogsOnce) {
  Harness h;
  base::log::Capture log;
  // The fake clock moves on by one second whenever it is read, so the time limit is reached
  // without any real waiting.
  h.clock.step_per_read = std::chrono::seconds(1);
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    Code loop;
    // A jump takes 5 bytes (opcode, two bytes of length, two of offset) and its offset counts from
    // the action after it, so -5 leads back to its own first byte.
    loop.jump(-5);  // jumps to itself
    run_frame(cx, h, loop, 7);
    EXPECT_TRUE(cx.avm1.halted());
    // 15 clock readings, one every 2000 actions.
    EXPECT_EQ(h.clock.reads, 15);
    // The halt belongs to the whole machine and not to the clip that looped, so code of a fresh
    // clip must not run either.
    const auto other = h.new_clip(cx, root, "other", h.level0(), 7);
    run_stack_frame_for_action(cx, handle_of(other), "[Frame]", trace("never").slice(7));
    // A later error in a path that still runs does not log the halt again.
    Activation act = make_activation(cx, h, 7);
    // Reports an error directly, past the halted check that keeps frames from starting. The single
    // record counted below shows that this does not announce the halt a second time.
    Activation::handle_error(act, Error::property_recursion_limit());
  });
  EXPECT_TRUE(h.player.traces.empty());
  EXPECT_TRUE(log.contains(kActivation, base::log::Level::Error,
                           "A script in this movie has taken too long to execute and has been terminated."));
  EXPECT_EQ(count_records(log, "No more actions will be executed in this movie."), 1u);
}

TEST(Runtime, FewerThan2000ActionsNeverReadTheClock) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code c;
    // 1998 pops and the implicit end make 1999 actions, one short of the first clock reading.
    for (int i = 0; i < 1998; ++i) c.op(Op::Pop);
    run_frame(cx, h, c, 7);  // 1998 actions and the implicit end
    EXPECT_EQ(h.clock.reads, 0);
    // This pop is the 2000th action. The clock is read now, which shows that the count carries
    // over from one frame to the next.
    run_frame(cx, h, Code().op(Op::Pop), 7);
    EXPECT_EQ(h.clock.reads, 1);
    EXPECT_FALSE(cx.avm1.halted());
  });
}

// A getter whose native runs a looping child frame.
const SwfSlice* g_loop_code = nullptr;
// Takes its code from a global because a native has a fixed signature with no room for it. The
// pointer must be set before the getter can run.
Result<Value> looping_getter(Activation& activation, Object, std::span<const Value>) {
  auto r = activation.run_child_frame("[Actions]", activation.base_clip(), *g_loop_code);
  // Hands the child frame's error on to whoever read the property; swallowing it here would hide
  // the time-out from the code under test.
  if (!r) return std::unexpected(r.error());
  return Value();
}

TEST(Runtime, ScriptLoopingOverALoopingGetterHalts) {
  Harness h;
  base::log::Capture log;
  h.clock.step_per_read = std::chrono::seconds(1);
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code inner;
    inner.jump(-5);
    const SwfSlice inner_slice = inner.slice(7);
    // Points at a local of this lambda, so it is valid only until the lambda returns and is
    // cleared at its end.
    g_loop_code = &inner_slice;
    Environment& env = cx.avm1.environment(7);
    const Object o = Object::make(cx.strings, Value(env.prototypes.object));
    const Object getter = function_object::make(cx.strings, Executable(looping_getter), Value(env.prototypes.function));
    // to_string asks for "toString", here a getter: its time-out becomes undefined.
    o.add_property(cx.mc, cx.common().str_toString(), getter, std::nullopt, Attribute::None);
    // Global register 0 hands the object to the bytecode, which pushes it from there without
    // needing a variable.
    cx.avm1.global_registers()[0] = Value(o);
    Code outer;  // while (true) { String(o) }
    outer.push_register(0).op(Op::ToString).op(Op::Pop).jump(-13);
    run_frame(cx, h, outer, 7);
    EXPECT_TRUE(cx.avm1.halted());
    g_loop_code = nullptr;
  });
  // However often the time-out is met on the way out, the machine announces its halt once.
  EXPECT_EQ(count_records(log, "No more actions will be executed in this movie."), 1u);
}

TEST(Runtime, StackUnderflowWarnsAndGoesOn) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    // The first pop finds an empty stack. It only logs a warning, and the two actions after it
    // still run.
    run_frame(cx, h, Code().op(Op::Pop).push_str("after").op(Op::Trace), 7);
  });
  EXPECT_TRUE(log.contains(kRuntime, base::log::Level::Warn, "Avm1::pop: Stack underflow"));
  EXPECT_EQ(h.player.traces, std::vector<std::string>{"after"});
}

TEST(Runtime, LeftoverStackIsBounded) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code c;
    // Pushes 0, 1, 2 and so on without popping, which leaves ten values more than the bound allows
    // when the frame ends.
    for (std::size_t i = 0; i < Avm1::kMaxLeftoverStack + 10; ++i) c.push_int(static_cast<std::int32_t>(i));
    run_frame(cx, h, c, 7);
    // The second frame starts on top of the values kept from the first and overflows the bound
    // again. The length must still equal the bound, and the warning counted below must not be
    // repeated.
    run_frame(cx, h, c, 7);
    ASSERT_EQ(cx.avm1.stack_len(), Avm1::kMaxLeftoverStack);
    // The newest values stay.
    EXPECT_EQ(cx.avm1.stack().back().as_number_unchecked(), Avm1::kMaxLeftoverStack + 9);
  });
  EXPECT_EQ(count_records(log, "values on the operand stack"), 1u);
}

TEST(Registers, GlobalRegistersFromFunctionsByPlayerVersion) {
  // The player version varies while the SWF version stays 7, so the differing results come from
  // the player alone.
  for (std::uint8_t player : {10, 11}) {
    Harness h(player);
    h.mutate([&](Context& cx, testing::TestRoot&) {
      // Two local registers cover numbers 0 and 1. Register 3 is outside them but exists globally,
      // and register 4 exists in neither set.
      std::vector<Value> registers(2);
      Activation act = make_activation(cx, h, 7, registers);
      act.set_register(3, Value(3));
      act.set_register(1, Value(1));
      // Writing to a register that does not exist is ignored, and reading it back gives nothing.
      act.set_register(4, Value(4));
      EXPECT_EQ(act.get_register(1)->as_number_unchecked(), 1);
      EXPECT_FALSE(act.get_register(4));
      if (player == 10) {
        // With player 10 a function that has local registers does not reach the global ones: the
        // write to 3 is dropped, and the global register stays undefined.
        EXPECT_FALSE(act.get_register(3));
        EXPECT_TRUE(cx.avm1.global_registers()[3].is_undefined());
      } else {
        EXPECT_EQ(act.get_register(3)->as_number_unchecked(), 3);
        EXPECT_EQ(cx.avm1.global_registers()[3].as_number_unchecked(), 3);
      }
    });
  }
}

TEST(Dispatch, IfOfTheStringZeroByVersion) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const Code skipped = trace("not jumped");
    Code program;
    // The offset equals the size of the block placed right behind the condition, so a true
    // condition lands exactly on the code that traces "end".
    program.push_str("0").if_true(static_cast<std::int16_t>(skipped.size()));
    std::vector<std::uint8_t> bytes = program.bytes();
    bytes.insert(bytes.end(), skipped.bytes().begin(), skipped.bytes().end());
    Code done = trace("end");
    bytes.insert(bytes.end(), done.bytes().begin(), done.bytes().end());
    auto movie = std::make_shared<SwfMovie>();
    movie->data = bytes;
    const SwfSlice slice(movie, 0, bytes.size());
    // SWF 6 converts "0" to the number 0, which is false, so both texts are traced. From SWF 7 a
    // string that isn't empty is true, so only "end" follows.
    for (std::uint8_t version : {6, 7}) {
      // The frame takes its version from the clip, so the clip is changed before each run.
      gc::Gc<testing::FakeClip>::write(cx.mc, h.level0()).swf_version = version;
      run_stack_frame_for_action(cx, handle_of(h.level0()), "[Frame]", slice);
    }
  });
  EXPECT_EQ(h.player.traces, (std::vector<std::string>{"not jumped", "end", "end"}));
}

TEST(Dispatch, JumpBeforeTheBufferEndsTheCode) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code c;
    // The lowest offset a signed 16-bit field can hold, far before the first byte of this short
    // movie.
    c.jump(-32768).push_str("after").op(Op::Trace);
    gc::Gc<testing::FakeClip>::write(cx.mc, h.level0()).swf_version = 7;
    run_stack_frame_for_action(cx, handle_of(h.level0()), "[Frame]", c.slice(7, 10));
    // A target inside the movie but before the slice ends it as well.
    Code back;
    // The jump is 5 bytes long, so its target is 5 - 7 = -2, two bytes before the slice begins.
    back.jump(-7).push_str("after").op(Op::Trace);
    run_stack_frame_for_action(cx, handle_of(h.level0()), "[Frame]", back.slice(7, 10));
    // A jump out of range only ends its own code; it does not count as broken bytecode, which
    // would halt the machine.
    EXPECT_FALSE(cx.avm1.halted());
  });
  EXPECT_TRUE(h.player.traces.empty());
}

TEST(Dispatch, WaitForFrame) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    gc::Gc<testing::FakeClip>::write(cx.mc, h.level0()).total_frames = 10;
    auto wait = [&](std::uint16_t frame, std::uint16_t loaded, std::string_view label) {
      gc::Gc<testing::FakeClip>::write(cx.mc, h.level0()).frames_loaded = loaded;
      Code c;
      // When the frame is not loaded, the next 2 actions are skipped. Those are the push and the
      // trace, so a label appears only if the wait was satisfied.
      c.wait_for_frame(frame, 2).push_str(label).op(Op::Trace);
      run_frame(cx, h, c, 7);
    };
    // With all ten frames loaded, frame 12 counts as loaded though the clip has no such frame, but
    // 16001 still skips. Frame 3 needs at least three loaded frames.
    wait(16001, 10, "16001");
    wait(3, 2, "3 of 2 loaded");
    wait(3, 3, "3 of 3 loaded");
    wait(12, 10, "12 of a loaded 10");
  });
  EXPECT_EQ(h.player.traces, (std::vector<std::string>{"3 of 3 loaded", "12 of a loaded 10"}));
}

TEST(Dispatch, InvalidBytecodeHalts) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code c;
    c.raw(0x96, {});  // a Push whose length runs past the end
    std::vector<std::uint8_t> bytes = c.bytes();
    // Guards the edits below, which rely on the opcode and the two length bytes being there.
    ASSERT_GE(bytes.size(), 3u);
    bytes.pop_back();
    // Byte 1 is the low byte of the action's length. With the last byte cut off as well, reading
    // the action must run out of data.
    bytes.at(1) = 10;
    auto movie = std::make_shared<SwfMovie>();
    movie->data = bytes;
    gc::Gc<testing::FakeClip>::write(cx.mc, h.level0()).swf_version = 7;
    run_stack_frame_for_action(cx, handle_of(h.level0()), "[Frame]", SwfSlice(movie, 0, bytes.size()));
    // Unlike an uncaught throw, code that can't be parsed stops the whole machine.
    EXPECT_TRUE(cx.avm1.halted());
  });
  EXPECT_TRUE(log.contains(kActivation, base::log::Level::Error, "Couldn't parse AVM1 bytecode: "));
}

TEST(Errors, MessagesAndDebugForms) {
  EXPECT_EQ(Error::function_recursion_limit(255).message(),
            "255 levels of function recursion were exceeded in one action list. This is probably an infinite loop.");
  // The message is a sentence for the reader of the log, while the debug form names the kind of
  // error and its payload.
  EXPECT_EQ(Error::function_recursion_limit(255).debug(), "FunctionRecursionLimit(255)");
  EXPECT_EQ(Error::prototype_recursion_limit().message(), "Prototype recursion limit has been exceeded");
  EXPECT_EQ(Error::thrown(Value(1)).debug(), "ThrownValue(Number(1))");
}

// Each kind's payload rides in the error's one value and comes back whole.
TEST(Errors, PayloadsComeBackFromTheSmallForm) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const Error bad = Error::invalid_bytecode(cx.mc, "unterminated action Push");
    EXPECT_EQ(bad.reader_error(), "unterminated action Push");
    EXPECT_EQ(bad.debug(), "InvalidBytecode(unterminated action Push)");
    // Asking an error for the payload of another kind is allowed and gives an empty result:
    // undefined, an empty text or 0.
    EXPECT_TRUE(bad.thrown_value().is_undefined());
    // 96 shifted left by 20 is 96 MiB in bytes. The error gives back the exact byte count, and its
    // debug form shows the whole mebibytes.
    const Error budget = Error::memory_budget(std::size_t{96} << 20);
    EXPECT_EQ(budget.budget_bytes(), std::size_t{96} << 20);
    EXPECT_EQ(budget.debug(), "MemoryBudget(96)");
    EXPECT_TRUE(budget.thrown_value().is_undefined());
    EXPECT_EQ(Error::thrown(Value(1)).reader_error(), "");
    EXPECT_EQ(Error::thrown(Value(1)).budget_bytes(), 0u);
  });
}

TEST(Runtime, RegisteredClassesByVersion) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const Object a = Object::make(cx.strings, std::nullopt);
    const Object b = Object::make(cx.strings, std::nullopt);
    // Registers two names that differ only in case, in the same order for both versions.
    for (std::uint8_t v : {6, 7}) {
      cx.avm1.register_constructor(v, testing::str(cx, "Foo"), a);
      cx.avm1.register_constructor(v, testing::str(cx, "foo"), b);
    }
    const auto& v6 = cx.avm1.environment(6).registry.entries();
    // Version 6 ignores case, so the second registration replaces the first and its spelling
    // becomes the key. Version 7 keeps both names apart.
    ASSERT_EQ(v6.size(), 1u);
    EXPECT_EQ(testing::text(v6[0].key), "foo");
    EXPECT_EQ(cx.avm1.environment(7).registry.size(), 2u);
  });
}

}  // namespace
}  // namespace kestrune::avm1

namespace kestrune::avm1 {
namespace runtime_test {

TEST(Runtime, OnConstructRunsAPrototypeMethodOnce) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    Environment& env = cx.avm1.environment(7);
    const Object proto = Object::make(cx.strings, Value(env.prototypes.object));
    proto.define_value(
        cx.mc, testing::str(cx, "onConstruct"),
        Value(function_object::make(cx.strings, Executable(record_call), Value(env.prototypes.function))),
        Attribute::None);
    const auto clip = h.new_clip(cx, root, "fresh", h.level0(), 7);
    // Links the clip's object to the prototype directly, so the method can be found only by going
    // through the chain and not on the object itself.
    clip->object->define_value(cx.mc, cx.common().str_dunder_proto(), Value(proto), Attribute::DONT_ENUM);
    // Seeded with a value so that an empty list afterwards proves the call took place; had the
    // list been empty before, a missing call would look the same.
    g_args = {Value(99)};
    call_on_construct(cx, handle_of(clip));
    EXPECT_TRUE(g_args.empty());  // called with no arguments
    EXPECT_EQ(g_this, clip->object);
  });
}

}  // namespace
}  // namespace kestrune::avm1
