#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "harness.hpp"

namespace kestrune::avm1 {
namespace object_actions_test {

using testing::Code;
using testing::FakeClip;
using testing::Harness;
using testing::interned;
using testing::make_activation;
using testing::run_and_take;
using testing::run_frame;
using testing::str;
using testing::text;
using Op = swf::avm1::ActionCode;

constexpr std::string_view kTarget = "kestrune_core::avm1::activation";

TEST(ObjectActions, GetVariableWithAColonPathInSwf4And5) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const auto a = h.new_clip(cx, root, "a", h.level0(), 4);
    Activation act = make_activation(cx, h, 7);
    ASSERT_TRUE(a->object->set(act, str(cx, "b"), Value(8)));
    for (std::uint8_t v : {4, 5}) {
      const auto got = run_and_take(h, cx, Code().push_str("a:b").op(Op::GetVariable), v);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].as_number_unchecked(), 8) << int(v);
    }
  });
}

TEST(ObjectActions, DeleteAndDelete2) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object o = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
    ASSERT_TRUE(o.set(act, str(cx, "p"), Value(1)));
    ASSERT_TRUE(h.level0()->object->set(act, str(cx, "obj"), Value(o)));
    ASSERT_TRUE(h.level0()->object->set(act, str(cx, "n"), Value(5)));
    ASSERT_TRUE(h.level0()->object->set(act, str(cx, "top"), Value(2)));

    auto run = [&](const Code& code) {
      const auto got = run_and_take(h, cx, code);
      EXPECT_EQ(got.size(), 1u);
      return !got.empty() && got[0].is_bool() && got[0].as_bool_unchecked();
    };
    EXPECT_TRUE(run(Code().push_str("obj").op(Op::GetVariable).push_str("p").op(Op::Delete)));
    EXPECT_FALSE(o.has_own_property(act, str(cx, "p")));
    EXPECT_FALSE(run(Code().push_int(3).push_str("p").op(Op::Delete)));
    EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "Cannot delete property p from Number(3)"));

    ASSERT_TRUE(o.set(act, str(cx, "p"), Value(1)));
    EXPECT_TRUE(run(Code().push_str("obj.p").op(Op::Delete2)));
    EXPECT_FALSE(o.has_own_property(act, str(cx, "p")));
    h.player.traces.clear();
    EXPECT_FALSE(run(Code().push_str("n.p").op(Op::Delete2)));
    EXPECT_EQ(h.player.traces,
              std::vector<std::string>{
                  "Parameters of primitive types are no longer coerced into the required type - Object."});
    h.player.traces.clear();
    EXPECT_FALSE(run(Code().push_str("nothing.p").op(Op::Delete2)));
    EXPECT_TRUE(h.player.traces.empty());
    EXPECT_TRUE(run(Code().push_str("top").op(Op::Delete2)));
    EXPECT_FALSE(run(Code().push_str("top").op(Op::Delete2)));
  });
}

TEST(ObjectActions, EnumerateNamesAndTheEndMarker) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object o = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
    ASSERT_TRUE(o.set(act, str(cx, "x"), Value(1)));
    ASSERT_TRUE(o.set(act, str(cx, "y"), Value(2)));
    ASSERT_TRUE(h.level0()->object->set(act, str(cx, "o"), Value(o)));
    const auto names = run_and_take(h, cx, Code().push_str("o").op(Op::Enumerate));
    ASSERT_EQ(names.size(), 3u);
    EXPECT_TRUE(names[0].is_undefined());
    // The first name ends on top.
    EXPECT_EQ(text(names[2].as_string_unchecked()), text(o.get_keys(act, false).at(0)));
    const auto by_value = run_and_take(h, cx, Code().push_str("o").op(Op::GetVariable).op(Op::Enumerate2));
    EXPECT_EQ(by_value.size(), 3u);

    const auto missing = run_and_take(h, cx, Code().push_str("missing").op(Op::Enumerate));
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_TRUE(missing[0].is_undefined());
    EXPECT_TRUE(log.contains(kTarget, base::log::Level::Error, "Cannot enumerate properties of missing"));
    const auto number = run_and_take(h, cx, Code().push_int(4).op(Op::Enumerate2));
    EXPECT_EQ(number.size(), 1u);
    EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "Cannot enumerate Number(4)"));
  });
}

TEST(ObjectActions, ImplementsOpInSwf6And7) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    for (std::uint8_t v : {6, 7}) {
      Activation act = make_activation(cx, h, v);
      const Object proto = Object::make(cx.strings, Value(cx.avm1.environment(v).prototypes.object));
      const Object iface_proto = Object::make(cx.strings, Value(cx.avm1.environment(v).prototypes.object));
      const Object cls = Object::make(cx.strings, std::nullopt);
      const Object iface = Object::make(cx.strings, std::nullopt);
      cls.define_value(cx.mc, str(cx, "prototype"), Value(proto), Attribute::None);
      iface.define_value(cx.mc, str(cx, "prototype"), Value(iface_proto), Attribute::None);
      ASSERT_TRUE(h.level0()->object->set(act, str(cx, "C"), Value(cls)));
      ASSERT_TRUE(h.level0()->object->set(act, str(cx, "I"), Value(iface)));
      Code code;
      code.push_str("I").op(Op::GetVariable).push_int(1).push_str("C").op(Op::GetVariable).op(Op::ImplementsOp);
      EXPECT_TRUE(run_and_take(h, cx, code, v).empty());
      const auto interfaces = proto.interfaces();
      if (v == 6) {
        EXPECT_TRUE(interfaces.empty());
      } else {
        ASSERT_EQ(interfaces.size(), 1u);
        EXPECT_EQ(interfaces[0], iface_proto);
        // The first list stays.
        run_and_take(h, cx, Code().push_int(0).push_int(1).push_str("C").op(Op::GetVariable).op(Op::ImplementsOp), v);
        EXPECT_EQ(proto.interfaces().size(), 1u);
      }
    }
  });
}

TEST(ObjectActions, TargetPathOfClipsAndOtherObjects) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    h.new_clip(cx, root, "a", h.level0(), 7);
    const auto clip = run_and_take(h, cx, Code().push_str("a").op(Op::GetVariable).op(Op::TargetPath));
    ASSERT_EQ(clip.size(), 1u);
    EXPECT_EQ(text(clip[0].as_string_unchecked()), "_level0.a");
    const auto plain = run_and_take(h, cx, Code().push_int(0).op(Op::InitObject).op(Op::TargetPath));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_TRUE(plain[0].is_undefined());
  });
}

TEST(ObjectActions, CallRunsAFramesBlocks) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const auto a = h.new_clip(cx, root, "a", h.level0(), 7);
    FakeClip& clip = gc::Gc<FakeClip>::write(cx.mc, a);
    clip.frames = {{}, {Code().push_str("one").op(Op::Trace).slice(7), Code().push_str("two").op(Op::Trace).slice(7)}};
    clip.labels = {{"Second", 2}};
    // A block that calls its own frame ends at the nesting bound.
    FakeClip& level0 = gc::Gc<FakeClip>::write(cx.mc, h.level0());
    level0.frames = {{Code().push_int(1).raw(0x9E, {}).slice(7)}};

    const std::pair<std::string_view, std::vector<std::string>> cases[] = {
        {"a:2", {"one", "two"}}, {"/a:second", {"one", "two"}}, {"a:1", {}}, {"a:70000", {}}, {"a:nolabel", {}},
        {"missing:2", {}},
    };
    for (const auto& [target, traces] : cases) {
      h.player.traces.clear();
      run_frame(cx, h, Code().push_str(target).raw(0x9E, {}), 7);
      EXPECT_EQ(h.player.traces, traces) << target;
    }
    EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "Call: Invalid call"));
    EXPECT_FALSE(cx.avm1.halted());
    run_frame(cx, h, Code().push_int(1).raw(0x9E, {}), 7);
    EXPECT_TRUE(cx.avm1.halted());
  });
}

TEST(ObjectActions, GetMemberFindsAKeyByItsOwnStringOrACopyByTheVersionsCaseRule) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object o = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
    // Two case variants stored with case: the pool's "Foo" is the very string
    // of the second key, a pushed "Foo" a copy of it.
    o.define_value(cx.mc, interned(cx, "foo"), Value(1), Attribute::None);
    o.define_value(cx.mc, interned(cx, "Foo"), Value(2), Attribute::None);
    const Object child = Object::make(cx.strings, Value(o));
    ASSERT_TRUE(h.level0()->object->set(act, str(cx, "o"), Value(child)));
    struct Case {
      std::uint8_t version;
      bool from_pool;
      double expected;
    };
    // Without case the first stored variant answers, whichever string asks.
    for (const Case c : {Case{7, true, 2}, Case{7, false, 2}, Case{6, true, 1}, Case{6, false, 1}}) {
      Code code;
      code.constant_pool({"o", "Foo"}).push_constant(0).op(Op::GetVariable);
      if (c.from_pool) code.push_constant(1);
      else code.push_str("Foo");
      const auto got = run_and_take(h, cx, code.op(Op::GetMember), c.version);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].as_number_unchecked(), c.expected) << int(c.version) << c.from_pool;
    }
  });
}

TEST(ObjectActions, SetMemberByTheKeysOwnStringStoresToTheEntryTheVersionsCaseRuleNames) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    for (const std::uint8_t version : {7, 6}) {
      const Object o = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
      o.define_value(cx.mc, interned(cx, "foo"), Value(1), Attribute::None);
      o.define_value(cx.mc, interned(cx, "Foo"), Value(2), Attribute::None);
      ASSERT_TRUE(h.level0()->object->set(act, str(cx, "o"), Value(o)));
      run_frame(cx, h,
                Code().constant_pool({"o", "Foo"}).push_constant(0).op(Op::GetVariable).push_constant(1).push_int(9).op(
                    Op::SetMember),
                version);
      const auto stored = [&](std::string_view key) {
        return o.cell().borrow()->properties.get(wstr::WStr::from_latin1(key), true)->value.as_number_unchecked();
      };
      // With case the very key is stored to; without, the first variant.
      EXPECT_EQ(stored("Foo"), version >= 7 ? 9 : 2) << int(version);
      EXPECT_EQ(stored("foo"), version >= 7 ? 1 : 9) << int(version);
    }
  });
}

// What a setter or a watcher of "k" was given.
double g_given = 0;
Result<Value> record_setter(Activation&, Object, std::span<const Value> args) {
  g_given = args[0].as_number_unchecked();
  return Value();
}
Result<Value> getter_of_k(Activation&, Object, std::span<const Value>) { return Value(1); }
Result<Value> getter_x_7(Activation&, Object, std::span<const Value>) { return Value(7); }
Result<Value> resolve_50(Activation&, Object, std::span<const Value>) { return Value(50); }
Result<Value> watcher_times_10(Activation&, Object, std::span<const Value> args) {
  g_given = args[2].as_number_unchecked();
  return Value(args[2].as_number_unchecked() * 10);
}

// A store of 9 into the member "k" an object holds by the pool's very
// string, as compilers emit member stores: the member's own rules still
// decide what is stored.
TEST(ObjectActions, SetMemberIntoAnOwnEntryKeepsTheEntrysRules) {
  struct Case {
    const char* what;
    std::function<Object(Context&, Activation&, AvmString)> make;
    double stored;  // "k" read back after the store
    double given;   // what a setter or watcher was given (0: none ran)
  };
  const auto plain = [](Context& cx, AvmString k, Attribute attributes) {
    const Object o = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
    o.define_value(cx.mc, k, Value(1), attributes);
    return o;
  };
  const Case cases[] = {
      {"a plain entry", [&](Context& cx, Activation&, AvmString k) { return plain(cx, k, Attribute::None); }, 9, 0},
      {"a read-only entry",
       [&](Context& cx, Activation&, AvmString k) { return plain(cx, k, Attribute::READ_ONLY); }, 1, 0},
      {"an entry with a setter",
       [&](Context& cx, Activation&, AvmString k) {
         const Object o = plain(cx, k, Attribute::None);
         o.add_property(cx.mc, k, testing::native_fn(cx, getter_of_k), testing::native_fn(cx, record_setter),
                        Attribute::None);
         return o;
       },
       1, 9},
      {"a watched entry",
       [&](Context& cx, Activation& act, AvmString k) {
         const Object o = plain(cx, k, Attribute::None);
         o.watch(act, k, testing::native_fn(cx, watcher_times_10), Value());
         return o;
       },
       90, 9},
  };
  for (const Case& c : cases) {
    Harness h;
    g_given = 0;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      Activation act = make_activation(cx, h, 7);
      const AvmString k = interned(cx, "k");
      const Object o = c.make(cx, act, k);
      ASSERT_TRUE(h.level0()->object->set(act, str(cx, "o"), Value(o)));
      run_frame(cx, h,
                Code().constant_pool({"o", "k"}).push_constant(0).op(Op::GetVariable).push_constant(1).push_int(9).op(
                    Op::SetMember),
                7);
      const auto read = o.get(act, k);
      ASSERT_TRUE(read && read->is_number()) << c.what;
      EXPECT_EQ(read->as_number_unchecked(), c.stored) << c.what;
      EXPECT_EQ(g_given, c.given) << c.what;
      EXPECT_EQ(cx.avm1.stack_len(), 0u) << c.what;
    });
  }
}

using Members = std::initializer_list<std::pair<const char*, double>>;

// A plain SWF 7 object holding these numbers, in this order.
Object object_of(Context& cx, Members members) {
  const Object o = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
  for (const auto& [name, value] : members) o.define_value(cx.mc, interned(cx, name), Value(value), Attribute::None);
  return o;
}

// One function reading and storing `o.x` of objects that hold "x" at other
// places of their tables, behind a getter, a watcher or read-only, or in a
// table large enough to be indexed, or holding a string, called over them
// in turn from kept code: each call reads and stores what the actions one
// by one give, and the clock is checked at the action it would be one by
// one, from every count that puts the check within the run.
TEST(ObjectActions, MemberReadsAndStoresOfOneSiteOverObjectsOfOtherLayouts) {
  // The pool and the definition, 11 calls of 5 actions and f's 26, the End.
  constexpr std::uint32_t kActions = 2 + 11 * (5 + 26) + 1;
  constexpr std::uint32_t kCheck = ScriptTiming::kActionsPerClockCheck;
  for (std::uint32_t start = 0; start < kCheck; start = start == 0 ? kCheck - kActions : start + 1) {
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      Activation act = make_activation(cx, h, 7);
      const AvmString x = interned(cx, "x");
      const auto make = [&](Members members) { return object_of(cx, members); };
      const Object a = make({{"x", 1}, {"y", 2}});
      const Object b = make({{"y", 3}, {"x", 4}});
      const Object c = make({{"x", 0}});
      c.add_property(cx.mc, x, testing::native_fn(cx, getter_x_7), std::nullopt, Attribute::None);
      const Object g = make({{"x", 2}});
      g.watch(act, x, testing::native_fn(cx, watcher_times_10), Value());
      const Object r = make({});
      r.define_value(cx.mc, x, Value(3), Attribute::READ_ONLY);
      const Object e = make({});
      for (int i = 0; i < 12; ++i)
        e.define_value(cx.mc, interned(cx, "m" + std::to_string(i)), Value(0), Attribute::None);
      e.define_value(cx.mc, x, Value(6), Attribute::None);
      const Object t = make({});
      t.define_value(cx.mc, x, Value(str(cx, "s")), Attribute::None);
      const std::pair<const char*, Object> objects[] = {{"a", a}, {"b", b}, {"c", c}, {"g", g},
                                                        {"r", r}, {"e", e}, {"t", t}};
      for (const auto& [name, o] : objects) ASSERT_TRUE(h.level0()->object->set(act, str(cx, name), Value(o)));

      // f(o): r2 = o.x (Pop after); r3 = o.x, the name pushed alone and the
      // value left on the stack; o.x = r2 + 10; o.x += 100; returns
      // r3 * 10^6 + r2 * 10^3 + the value left.
      Code body;
      body.raw(0x96, {4, 1, 8, 0}).op(Op::GetMember).store_register(2).op(Op::Pop);
      body.push_register(1).push_constant(0).op(Op::GetMember).store_register(3);
      body.raw(0x96, {4, 1, 8, 0, 4, 2}).push_int(10).op(Op::Add2).op(Op::SetMember);
      body.raw(0x96, {4, 1, 8, 0, 4, 1, 8, 0}).op(Op::GetMember).push_int(100).op(Op::Add2).op(Op::SetMember);
      body.push_register(2).push_int(1000).op(Op::Multiply).op(Op::Add2);
      body.push_register(3).push_int(1000000).op(Op::Multiply).op(Op::Add2).op(Op::Return);
      Code code;
      code.constant_pool({"x", "f", "a", "b", "c", "g", "r", "e", "t"});
      code.define_function2("f", 4, 0x2A, {{1, "o"}}, body);
      const std::uint8_t order[] = {2, 3, 4, 5, 6, 7, 2, 3, 5, 6, 8};
      for (const std::uint8_t object : order)
        code.push_constant(object).op(Op::GetVariable).push_int(1).push_constant(1).op(Op::CallFunction);
      cx.timing.action_count = start;
      const auto got = testing::run_and_take(h, cx, code, 7);
      EXPECT_EQ(cx.timing.action_count, start + kActions < kCheck ? start + kActions : start + kActions - kCheck)
          << "from " << start;
      // g's watcher stores ten times what it is given; r keeps its 3; t's
      // text is joined to the rest.
      const double expected[] = {1001001, 4004004,   7007007,   2002002,    3003003,
                                 6006006, 111111111, 114114114, 2202202200, 3003003};
      ASSERT_EQ(got.size(), std::size(expected) + 1) << start;
      for (std::size_t i = 0; i < std::size(expected); ++i) {
        ASSERT_TRUE(got[i].is_number()) << i << " from " << start;
        EXPECT_EQ(got[i].as_number_unchecked(), expected[i]) << i << " from " << start;
      }
      ASSERT_TRUE(got.back().is_string()) << start;
      EXPECT_EQ(text(got.back().as_string_unchecked()), "sNaNNaN") << start;
      const auto x_of = [&](Object o) { return o.cell().borrow()->properties.get(x.as_wstr(), true)->value; };
      EXPECT_EQ(x_of(a).as_number_unchecked(), 221);
      EXPECT_EQ(x_of(b).as_number_unchecked(), 224);
      EXPECT_EQ(x_of(e).as_number_unchecked(), 116);
      EXPECT_EQ(x_of(g).as_number_unchecked(), 222000);
      ASSERT_TRUE(x_of(t).is_string());
      EXPECT_EQ(text(x_of(t).as_string_unchecked()), "s10100");
    });
  }
}

// One function adding two members of its two objects, `s += o.x + p.y`
// and `(o.x + p.y) * 10000 + s` as compilers emit them, called over
// objects holding "x" at other places, behind a getter, on a prototype,
// through __resolve, as text, and over one whose "x" is deleted and added
// again (so its old place holds another name): each call gives what the
// actions one by one give, and the clock is checked at the action it
// would be one by one, from every count that puts the check within the run.
TEST(ObjectActions, MemberSumsOfOneSiteOverObjectsOfOtherLayouts) {
  // The pool and the definition, 9 calls of 7 actions and f's 21, the
  // 15 actions that change d, the End.
  constexpr std::uint32_t kActions = 2 + 9 * (7 + 21) + 15 + 1;
  constexpr std::uint32_t kCheck = ScriptTiming::kActionsPerClockCheck;
  // f(o, p): r3 = 1000; r3 += o.x + p.y; returns (o.x + p.y) * 10000 + r3.
  Code body;
  body.push_int(1000).store_register(3).op(Op::Pop);
  body.raw(0x96, {4, 3, 4, 1, 8, 0}).op(Op::GetMember).raw(0x96, {4, 2, 8, 1}).op(Op::GetMember);
  body.op(Op::Add2).op(Op::Add2).store_register(3).op(Op::Pop);
  body.raw(0x96, {4, 1, 8, 0}).op(Op::GetMember).raw(0x96, {4, 2, 8, 1}).op(Op::GetMember).op(Op::Add2);
  body.push_int(10000).op(Op::Multiply).push_register(3).op(Op::Add2).op(Op::Return);
  const auto call = [](Code& code, std::uint8_t o, std::uint8_t p) {
    code.push_constant(p).op(Op::GetVariable).push_constant(o).op(Op::GetVariable);
    code.push_int(2).push_constant(2).op(Op::CallFunction);
  };
  const auto program = [&](std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> calls,
                           bool change_d_after_seventh) {
    Code code;
    code.constant_pool({"x", "y", "f", "a", "b", "c", "q", "r", "d", "u", "w", "k"});
    code.define_function2("f", 4, 0x2A, {{1, "o"}, {2, "p"}}, body);
    int made = 0;
    for (const auto& [o, p] : calls) {
      call(code, o, p);
      if (++made == 7 && change_d_after_seventh) {
        // delete d.x; d.w = 9; d.x = 8: d's "y" moves to where "x" was.
        code.push_constant(8).op(Op::GetVariable).push_constant(0).op(Op::Delete).op(Op::Pop);
        code.push_constant(8).op(Op::GetVariable).push_constant(10).push_int(9).op(Op::SetMember);
        code.push_constant(8).op(Op::GetVariable).push_constant(0).push_int(8).op(Op::SetMember);
      }
    }
    return code;
  };
  const auto make = [](Context& cx, Value prototype, std::initializer_list<std::pair<const char*, double>> members) {
    const Object o = Object::make(cx.strings, prototype);
    for (const auto& [name, value] : members) o.define_value(cx.mc, interned(cx, name), Value(value), Attribute::None);
    return o;
  };
  for (std::uint32_t start = 0; start < kCheck; start = start == 0 ? kCheck - kActions : start + 1) {
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      Activation act = make_activation(cx, h, 7);
      const Value object_prototype(cx.avm1.environment(7).prototypes.object);
      const Object a = make(cx, object_prototype, {{"x", 1}, {"y", 2}});
      const Object b = make(cx, object_prototype, {{"y", 3}, {"x", 4}});
      const Object c = make(cx, object_prototype, {{"x", 0}});
      c.add_property(cx.mc, interned(cx, "x"), testing::native_fn(cx, getter_x_7), std::nullopt, Attribute::None);
      const Object q = make(cx, Value(make(cx, object_prototype, {{"x", 5}})), {{"y", 0}});
      const Object r = make(cx, object_prototype, {{"y", 0}});
      r.define_value(cx.mc, interned(cx, "__resolve"), Value(testing::native_fn(cx, resolve_50)), Attribute::None);
      const Object d = make(cx, object_prototype, {{"x", 1}, {"y", 2}});
      const Object u = make(cx, object_prototype, {});
      u.define_value(cx.mc, interned(cx, "x"), Value(str(cx, "s")), Attribute::None);
      const std::pair<const char*, Object> objects[] = {{"a", a}, {"b", b}, {"c", c}, {"q", q},
                                                        {"r", r}, {"d", d}, {"u", u}};
      for (const auto& [name, o] : objects) ASSERT_TRUE(h.level0()->object->set(act, str(cx, name), Value(o)));

      cx.timing.action_count = start;
      const auto got = testing::run_and_take(
          h, cx, program({{3, 3}, {4, 3}, {3, 4}, {5, 3}, {6, 3}, {7, 3}, {8, 8}, {8, 8}, {9, 3}}, true), 7);
      EXPECT_EQ(cx.timing.action_count, start + kActions < kCheck ? start + kActions : start + kActions - kCheck)
          << "from " << start;
      const double expected[] = {31003, 61006, 41004, 91009, 71007, 521052, 31003, 101010};
      ASSERT_EQ(got.size(), std::size(expected) + 1) << start;
      for (std::size_t i = 0; i < std::size(expected); ++i) {
        ASSERT_TRUE(got[i].is_number()) << i << " from " << start;
        EXPECT_EQ(got[i].as_number_unchecked(), expected[i]) << i << " from " << start;
      }
      // "s" + 2 is text: times 10000 it is NaN, joined to 1000 + "s2".
      ASSERT_TRUE(got.back().is_string()) << start;
      EXPECT_EQ(text(got.back().as_string_unchecked()), "NaN1000s2") << start;
    });
  }
  // Below SWF 7 names have no case: of "X" and "x", the first one matches.
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value object_prototype(cx.avm1.environment(7).prototypes.object);
    const Object a = make(cx, object_prototype, {{"x", 1}, {"y", 2}});
    const Object k = make(cx, object_prototype, {{"X", 3}, {"x", 4}});
    ASSERT_TRUE(h.level0()->object->set(act, str(cx, "a"), Value(a)));
    ASSERT_TRUE(h.level0()->object->set(act, str(cx, "k"), Value(k)));
    const auto got = testing::run_and_take(h, cx, program({{3, 3}, {11, 3}}, false), 6);
    ASSERT_EQ(got.size(), 2u);
    ASSERT_TRUE(got[1].is_number());
    EXPECT_EQ(got[1].as_number_unchecked(), 51005);
  });
}

// One function whose every member site (a read into a register, o.x += n,
// a store, a sum of two reads) sees objects of three layouts in turn, and
// one whose "x" is deleted and added again at another place, and one
// whose "x" is deleted: the places a site remembers then hold another
// name or lie past the table's end. Each call gives what the actions one
// by one give, and each object holds what they store.
TEST(ObjectActions, MemberSitesOverObjectsOfThreeLayoutsAndDeletedMembers) {
  // f(o): r2 = o.x; o.x += 100; o.y = r2; returns r2 + o.x + o.y.
  Code body;
  body.raw(0x96, {4, 1, 8, 0}).op(Op::GetMember).store_register(2).op(Op::Pop);
  body.raw(0x96, {4, 1, 8, 0, 4, 1, 8, 0}).op(Op::GetMember).push_int(100).op(Op::Add2).op(Op::SetMember);
  body.raw(0x96, {4, 1, 8, 1, 4, 2}).op(Op::SetMember);
  body.raw(0x96, {4, 2, 4, 1, 8, 0}).op(Op::GetMember).raw(0x96, {4, 1, 8, 1}).op(Op::GetMember);
  body.op(Op::Add2).op(Op::Add2).op(Op::Return);
  Code code;
  code.constant_pool({"x", "y", "f", "a", "b", "c", "d", "e", "w"});
  code.define_function2("f", 4, 0x2A, {{1, "o"}}, body);
  const auto call = [&](std::uint8_t object) {
    code.push_constant(object).op(Op::GetVariable).push_int(1).push_constant(2).op(Op::CallFunction);
  };
  for (const std::uint8_t object : {3, 4, 5, 6}) call(object);
  // delete d.x; d.w = 9; d.x = 8: d's "y" moves to where "x" was, "x"
  // comes last. delete e.x: e keeps "y" alone.
  code.push_constant(6).op(Op::GetVariable).push_constant(0).op(Op::Delete).op(Op::Pop);
  code.push_constant(6).op(Op::GetVariable).push_constant(8).push_int(9).op(Op::SetMember);
  code.push_constant(6).op(Op::GetVariable).push_constant(0).push_int(8).op(Op::SetMember);
  code.push_constant(7).op(Op::GetVariable).push_constant(0).op(Op::Delete).op(Op::Pop);
  for (const std::uint8_t object : {3, 4, 5, 6, 7, 3, 4}) call(object);

  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const auto make = [&](Members members) { return object_of(cx, members); };
    // "x" at the first, second and third place after "__proto__".
    const Object a = make({{"x", 1}, {"y", 2}});
    const Object b = make({{"y", 3}, {"x", 4}});
    const Object c = make({{"z", 5}, {"y", 6}, {"x", 7}});
    const Object d = make({{"x", 8}, {"y", 9}});
    const Object e = make({{"x", 2}, {"y", 0}});
    const std::pair<const char*, Object> objects[] = {{"a", a}, {"b", b}, {"c", c}, {"d", d}, {"e", e}};
    for (const auto& [name, o] : objects) ASSERT_TRUE(h.level0()->object->set(act, str(cx, name), Value(o)));

    const auto got = testing::run_and_take(h, cx, code, 7);
    // 3 * r2 + 100 for each; e's undefined "x" makes NaN.
    const double expected[] = {103, 112, 121, 124, 403, 412, 421, 124, std::nan(""), 703, 712};
    ASSERT_EQ(got.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
      ASSERT_TRUE(got[i].is_number()) << i;
      if (std::isnan(expected[i])) EXPECT_TRUE(std::isnan(got[i].as_number_unchecked())) << i;
      else EXPECT_EQ(got[i].as_number_unchecked(), expected[i]) << i;
    }
    const auto member = [&](Object o, const char* name) {
      const Property* p = o.cell().borrow()->properties.get(interned(cx, name).as_wstr(), true);
      return p == nullptr ? std::optional<Value>() : std::optional<Value>(p->value);
    };
    const struct {
      Object object;
      const char* name;
      double value;
    } stored[] = {{a, "x", 301}, {a, "y", 201}, {b, "x", 304}, {b, "y", 204}, {c, "x", 207},
                  {c, "y", 107}, {c, "z", 5},   {d, "x", 108}, {d, "y", 8},   {d, "w", 9}};
    for (const auto& s : stored) {
      const auto v = member(s.object, s.name);
      ASSERT_TRUE(v && v->is_number()) << s.name;
      EXPECT_EQ(v->as_number_unchecked(), s.value) << s.name;
    }
    const auto ex = member(e, "x");
    ASSERT_TRUE(ex && ex->is_number());
    EXPECT_TRUE(std::isnan(ex->as_number_unchecked()));
    const auto ey = member(e, "y");
    ASSERT_TRUE(ey);
    EXPECT_TRUE(ey->is_undefined());
  });
}

}  // namespace
}  // namespace kestrune::avm1
