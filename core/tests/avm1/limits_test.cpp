// Hostile or long-running content: counters that wrap, strings past the
// engine's limit, natives on the wrong kind of object.
#include <sys/mman.h>

#include <gtest/gtest.h>

#include "core/avm1/as_broadcaster.hpp"
#include "core/avm1/display_natives.hpp"
#include "core/avm1/function.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace {

using testing::Code;
using testing::Harness;
using testing::make_activation;
using testing::str;
using testing::text;
using Op = swf::avm1::ActionCode;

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
  void* pages = mmap(nullptr, kHalf, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const AvmString half = AvmString::new_static(cx.mc, std::string_view(static_cast<const char*>(pages), kHalf));
    cx.avm1.global_registers()[0] = Value(half);
    testing::run_frame(cx, h, Code().push_register(0).push_register(0).op(Op::StringAdd), 7);
    EXPECT_TRUE(cx.avm1.halted());
    cx.avm1.global_registers()[0] = Value();
    while (cx.avm1.stack_len() > 0) cx.avm1.pop();
  });
  h.collect_all();
  munmap(pages, kHalf);
  EXPECT_TRUE(log.contains("kestrune_core::avm1::activation", base::log::Level::Error,
                           "A script made a string longer than the engine allows."));
}

TEST(DisplayNatives, GetDepth) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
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
    as_broadcaster::initialize_internal(cx.strings, BroadcasterFunctions{f, f, f}, o, act.prototypes().array);
    const auto keys = o.get_keys(act, false);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(text(keys[0]), "own");
    EXPECT_FALSE(o.delete_property(act, cx.common().str_u_listeners()));
    const Value listeners = *o.get(act, cx.common().str_u_listeners());
    EXPECT_TRUE(listeners.as_object_unchecked().native().is(NativeKind::Array));
  });
}

TEST(ChildFrames, DisplayObjectFrameSeesTheClipAsThis) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    bool ran = false;
    act.run_with_child_frame_for_display_object(
        "[Propagate Text Binding]", testing::handle_of(h.level0()), 7, [&](Activation& child) {
          ran = true;
          EXPECT_EQ(child.id().depth, 1);
          EXPECT_TRUE(child.this_value().as_object_unchecked() == *h.level0()->object);
        });
    EXPECT_TRUE(ran);
  });
}

}  // namespace
}  // namespace kestrune::avm1
