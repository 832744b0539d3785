// Hostile or long-running content: counters that wrap, strings past the
// engine's limit, natives on the wrong kind of object.
#include <sys/mman.h>

#include <gtest/gtest.h>

#include <new>

#include "core/avm1/array_object.hpp"
#include "core/avm1/as_broadcaster.hpp"
#include "core/avm1/display_natives.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/value_debug.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace {

using testing::Code;
using testing::Harness;
using testing::make_activation;
using testing::str;
using testing::text;
using Op = swf::avm1::ActionCode;

// Starting at the highest 32-bit value, the counter would give 0 after one step; the id after
// 4294967295 has to be 1.
TEST(PropertyIds, WrapSkipsZero) {
  detail::set_next_property_id(0xFFFFFFFFu);
  EXPECT_EQ(next_property_id(), 0xFFFFFFFFu);
  EXPECT_EQ(next_property_id(), 1u);
  EXPECT_EQ(next_property_id(), 2u);
}

TEST(StringLimit, ConcatenationPastTheLimitHaltsInsteadOfEndingTheProcess) {
  // Two strings of 2^30 units whose bytes are never touched: untouched
  // anonymous pages cost no memory.
  constexpr std::size_t kHalf = std::size_t{1} << 30;
  // The string made below borrows this memory, so it has to stay mapped until no script value
  // refers to it.
  void* pages = mmap(nullptr, kHalf, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const AvmString half = AvmString::new_static(cx.mc, std::string_view(static_cast<const char*>(pages), kHalf));
    cx.avm1.global_registers()[0] = Value(half);
    // The same string is pushed twice, so the sum would have 2^30 + 2^30 = 2^31 units, though only
    // one mapping is needed.
    testing::run_frame(cx, h, Code().push_register(0).push_register(0).op(Op::StringAdd), 7);
    EXPECT_TRUE(cx.avm1.halted());
    // A halted script can leave its operands behind. The register and the stack are cleared so
    // that the collection can drop the string before its pages are unmapped.
    cx.avm1.global_registers()[0] = Value();
    while (cx.avm1.stack_len() > 0) cx.avm1.pop();
  });
  h.collect_all();
  munmap(pages, kHalf);
  EXPECT_TRUE(log.contains("kestrune_core::avm1::activation", base::log::Level::Error,
                           "A script made a string longer than the engine allows."));
}

// Arrays nested `depth` deep around an empty one, in register 0.
void nest_arrays(Context& cx, std::size_t depth) {
  const Object proto = cx.avm1.environment(7).prototypes.array;
  // Starts with the empty array and wraps it once per round, so a depth of 2 gives [[[]]], three
  // arrays in all.
  Object nested = array_object::empty(cx.strings, proto);
  for (std::size_t i = 0; i < depth; ++i) {
    const Value inner(nested);
    nested = array_object::from_values(cx.strings, proto, std::span<const Value>(&inner, 1));
  }
  cx.avm1.global_registers()[0] = Value(nested);
}

TEST(NativeNesting, ToStringOfDeepArraysEndsAtTheRecursionLimit) {
  struct Case {
    std::size_t depth;
    bool halts;
  };
  // Each level is join calling toString: one native call per level.
  for (const Case c : {Case{200, false}, Case{300, true}, Case{100'000, true}}) {
    // A new machine for each case, so that a halt in one cannot carry over into the next.
    Harness h;
    base::log::Capture log;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      nest_arrays(cx, c.depth);
      // The result is copied to register 1, which is checked only if the script got that far.
      // Arrays of one element need no separator, so the text of the whole nest is empty.
      testing::run_frame(cx, h, Code().push_register(0).op(Op::ToString).store_register(1), 7);
      EXPECT_EQ(cx.avm1.halted(), c.halts) << c.depth;
      if (!c.halts) {
        EXPECT_EQ(value_debug(cx.avm1.global_registers()[1]), "String(\"\")");
      }
      // The count has to return to zero after a halt as well, or later calls would start with part
      // of the limit used up.
      EXPECT_EQ(cx.avm1.native_nesting(), 0) << "unwound";
    });
    // Compared with the expected outcome, so the case of depth 200 also proves that no such
    // message appears.
    EXPECT_EQ(log.contains("kestrune_core::avm1::activation", base::log::Level::Error,
                           "255 levels of function recursion were exceeded"),
              c.halts)
        << c.depth;
  }
}

TEST(MemoryBudget, ScriptSizedStringsStopAtTheBudget) {
  // 4 x 2^20 = 4,194,304 bytes, the 4 MiB named in the expected message.
  constexpr std::size_t kBudget = std::size_t{4} << 20;
  // Appends `body` and a jump back to its start.
  const auto forever = [](Code code, const Code& body) {
    // Five more bytes than the body, because the offset counts from the end of the jump record.
    // The body of doubling has 5 + 5 + 1 + 4 + 1 = 16 bytes, so its offset is -21. Its 8
    // characters reach 4,194,304 after 19 rounds.
    return code.append_code(body).jump(static_cast<std::int16_t>(-static_cast<int>(body.size()) - 5));
  };
  const Code start = Code().push_str("xxxxxxxx").store_register(1).op(Op::Pop);
  // r1 = "xxxxxxxx"; while (true) r1 = r1 + r1;
  const Code doubling =
      forever(start, Code().push_register(1).push_register(1).op(Op::Add2).store_register(1).op(Op::Pop));
  Code join;  // new Array(1e9).join("x")
  // The argument "x" and its count go first and wait under the new array. The next line adds the
  // method name on top, which completes the operands of the call. The result would need
  // 999,999,999 separators.
  join.push_str("x").push_int(1).push_num(1e9).push_int(1).push_str("Array").op(Op::NewObject);
  join.push_str("join").op(Op::CallMethod);
  // r1 = "xxxxxxxx"; while (true) r1 = r1.concat(r1);
  const Code concat = forever(start, Code()
                                         .push_register(1)
                                         .push_int(1)
                                         .push_register(1)
                                         .push_str("concat")
                                         .op(Op::CallMethod)
                                         .store_register(1)
                                         .op(Op::Pop));
  for (const Code* code : std::initializer_list<const Code*>{&doubling, &join, &concat}) {
    Harness h;
    h.set_budget(kBudget);
    base::log::Capture log;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      testing::run_frame(cx, h, *code, 7);
      EXPECT_TRUE(cx.avm1.halted());
      EXPECT_TRUE(cx.mc.over_budget());
      // Drops what the script still holds, so that the collection after the mutation can free it.
      cx.avm1.global_registers()[1] = Value();
      while (cx.avm1.stack_len() > 0) cx.avm1.pop();
    });
    EXPECT_TRUE(log.contains("kestrune_core::avm1::activation", base::log::Level::Error,
                             "A script in this movie used more than 4 MiB and has been terminated."));
    h.collect_all();
  }
}

// Stands for any allocation the budget did not see coming that the system
// allocator refuses.
Result<Value> allocator_fails(Activation&, Object, std::span<const Value>) { throw std::bad_alloc(); }

// A native throws bad_alloc while the heap is far below its budget. The script must still halt,
// the heap must count as over budget, and the same message must be logged.
TEST(MemoryBudget, AnAllocatorFailureStopsTheScriptsAsTheBudgetDoes) {
  Harness h;
  h.set_budget(std::size_t{4} << 20);
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    cx.avm1.global_registers()[0] = Value(function_object::make(
        cx.strings, Executable(allocator_fails), Value(cx.avm1.environment(7).prototypes.function)));
    // r0(); r1 = "after";
    const Code code =
        Code().push_int(0).push_register(0).push_undefined().op(Op::CallMethod).op(Op::Pop).push_str("after").store_register(1);
    // The undefined method name makes the call go to the function in register 0 itself.
    testing::run_frame(cx, h, code, 7);
    EXPECT_TRUE(cx.avm1.halted());
    EXPECT_TRUE(cx.mc.over_budget());
    // The store into register 1 comes after the failing call, so an undefined value shows that no
    // later action ran.
    EXPECT_TRUE(cx.avm1.global_registers()[1].is_undefined()) << "the script went on";
    cx.avm1.global_registers()[0] = Value();
    while (cx.avm1.stack_len() > 0) cx.avm1.pop();
  });
  EXPECT_TRUE(log.contains("kestrune_core::avm1::activation", base::log::Level::Error,
                           "A script in this movie used more than 4 MiB and has been terminated."));
}

TEST(DisplayNatives, GetDepth) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    // The fixture's clip has depth 0, and scripts see depths lowered by 16384, hence -16384. The
    // plain object below has no clip behind it and gives undefined.
    const Value depth = *display_natives::get_depth(act, *h.level0()->object, {});
    EXPECT_EQ(depth.as_number_unchecked(), -16384);
    EXPECT_TRUE(display_natives::get_depth(act, Object::make(cx.strings, std::nullopt), {})->is_undefined());
  });
}

TEST(AsBroadcaster, AddedNamesAreHiddenAndPermanent) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object f = Object::make(cx.strings, std::nullopt);
    const Object o = Object::make(cx.strings, std::nullopt);
    o.set_local_value(act, str(cx, "own"), Value(1));
    // One object stands in for all three functions, since the test looks only at the names and
    // calls none of them.
    as_broadcaster::initialize_internal(cx.strings, BroadcasterFunctions{f, f, f}, o, act.prototypes().array);
    const auto keys = o.get_keys(act, false);
    // "own" was set in the ordinary way and is the only key listed; the names added by the
    // broadcaster do not show up.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(text(keys[0]), "own");
    // The delete is refused, and the read below confirms that the list is still there and is an
    // array.
    EXPECT_FALSE(o.delete_property(act, cx.common().str_u_listeners()));
    const Value listeners = *o.get(act, cx.common().str_u_listeners());
    EXPECT_TRUE(listeners.as_object_unchecked().native().is(NativeKind::Array));
  });
}

TEST(ChildFrames, DisplayObjectFrameSeesTheClipAsThis) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    // Without this flag the test would pass even if the callback did not run, as the checks sit
    // inside it.
    bool ran = false;
    act.run_with_child_frame_for_display_object(
        "[Propagate Text Binding]", testing::handle_of(h.level0()), 7, [&](Activation& child) {
          ran = true;
          // The activation made above is the root, so its direct child has depth 1.
          EXPECT_EQ(child.id().depth, 1);
          EXPECT_TRUE(child.this_value().as_object_unchecked() == *h.level0()->object);
        });
    EXPECT_TRUE(ran);
  });
}

}  // namespace
}  // namespace kestrune::avm1
