// Frame-event broadcasts over the built-in library: one weak entry per
// listening object, dead entries pruned after a broadcast in order, objects
// entered during a broadcast first hear the next one, plain dispatchers hear
// "enterFrame" too.
#include "avm2_fixture.hpp"
#include "core/avm2/broadcast.hpp"
#include "core/avm2/globals/load_builtins.hpp"

namespace kestrune::avm2::testing {
namespace {

// What the listeners of a test heard, in order: the tag of each dispatcher.
std::vector<int>* heard = nullptr;

class BroadcastTest : public Avm2Test {
protected:
  void SetUp() override {
    heard = &heard_;
    run([](Context& cx, TestRoot& root) {
      cx.domain = root.avm2.builtins_domain;
      globals::load_builtins(cx);
    });
  }
  void TearDown() override { heard = nullptr; }

  // Code runs in the stage domain, as a player's does.
  template <class F>
  void in_stage(F&& f) {
    run([&](Context& cx, TestRoot& root) {
      cx.domain = root.avm2.stage_domain;
      f(cx, root);
    });
  }
  static Object dispatcher(Context& cx) {
    return ClassObject::construct(cx, cx.avm2.classes().event_dispatcher, {}).value().as_object();
  }
  // Adds a listener through the AS3 method; the listener records `tag`.
  static void listen(Context& cx, Object target, std::string_view type, NativeMethod listener) {
    const Value args[] = {Value(str(cx, type)), Value(Object(native_function(cx, "listener", listener)))};
    const auto added = Value(target).call_public_method(str(cx, "addEventListener"), args, cx);
    ASSERT_TRUE(added.has_value()) << message_of(added.error());
  }
  static std::size_t entries(Context& cx) { return cx.avm2.broadcast_list.lists[0].size(); }
  static void broadcast(Context& cx, std::string_view type) {
    broadcast_frame_event(cx, EventObject::bare_event(cx, type, false, false), cx.avm2.classes().broadcast_receiver);
  }

  std::vector<int> heard_;
};

template <int Tag>
Result<Value> record(Context&, Value, std::span<const Value>) {
  heard->push_back(Tag);
  return Value();
}

TEST_F(BroadcastTest, AnObjectListeningTwiceIsOneEntryAndOtherEventsAreNotBroadcast) {
  in_stage([](Context& cx, TestRoot&) {
    const Object d = dispatcher(cx);
    listen(cx, d, "enterFrame", &record<1>);
    listen(cx, d, "enterFrame", &record<2>);
    listen(cx, d, "click", &record<3>);
    EXPECT_EQ(entries(cx), 1u);
    for (const auto& list : cx.avm2.broadcast_list.lists) EXPECT_LE(list.size(), 1u);
    broadcast(cx, "enterFrame");
    broadcast(cx, "click");
  });
  EXPECT_EQ(heard_, (std::vector<int>{1, 2}));
}

TEST_F(BroadcastTest, ACollectedListenerLeavesAfterTheNextBroadcastAndTheOthersKeepTheirOrder) {
  in_stage([](Context& cx, TestRoot& root) {
    const Object a = dispatcher(cx), b = dispatcher(cx), c = dispatcher(cx);
    listen(cx, a, "enterFrame", &record<1>);
    listen(cx, b, "enterFrame", &record<2>);
    listen(cx, c, "enterFrame", &record<3>);
    root.keep = {Value(a), Value(c)};
  });
  collect();
  in_stage([](Context& cx, TestRoot& root) {
    EXPECT_EQ(entries(cx), 3u);
    broadcast(cx, "enterFrame");
    const auto& list = cx.avm2.broadcast_list.lists[0];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(*list[0].upgrade(cx.mc) == root.keep[0].as_object());
    EXPECT_TRUE(*list[1].upgrade(cx.mc) == root.keep[1].as_object());
  });
  EXPECT_EQ(heard_, (std::vector<int>{1, 3}));
}

// The listener enters a new dispatcher of its own for "enterFrame".
Result<Value> add_newcomer(Context& cx, Value, std::span<const Value>) {
  heard->push_back(1);
  if (heard->size() == 1) {
    const Object newcomer = ClassObject::construct(cx, cx.avm2.classes().event_dispatcher, {}).value().as_object();
    const Value args[] = {Value(AvmString::new_utf8(cx.mc, "enterFrame")),
                          Value(Object(native_function(cx, "newcomer", &record<2>)))};
    (void)Value(newcomer).call_public_method(AvmString::new_utf8(cx.mc, "addEventListener"), args, cx);
    ScriptObject::set_dynamic_property(cx.mc, *cx.avm2.toplevel_global_object, AvmString::new_utf8(cx.mc, "newcomer"),
                                       Value(newcomer));
  }
  return Value();
}

TEST_F(BroadcastTest, AnObjectEnteredDuringABroadcastHearsTheNextOne) {
  in_stage([](Context& cx, TestRoot& root) {
    const Object d = dispatcher(cx);
    root.keep = {Value(d)};
    listen(cx, d, "enterFrame", &add_newcomer);
    broadcast(cx, "enterFrame");
    EXPECT_EQ(entries(cx), 2u);
    broadcast(cx, "enterFrame");
  });
  EXPECT_EQ(heard_, (std::vector<int>{1, 1, 2}));
}

}  // namespace
}  // namespace kestrune::avm2::testing
