#include <gtest/gtest.h>

#include "harness.hpp"

namespace kestrune::avm1 {
namespace {

using testing::Harness;
using testing::make_activation;
using testing::text;

TEST(MovieClipReference, MadeFromAClipAndResolvedFromTheCache) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    Activation act = make_activation(cx, h, 7);
    const auto a = h.new_clip(cx, root, "a", h.level0(), 7);
    const auto b = h.new_clip(cx, root, "b", a, 7);
    auto ref = MovieClipReference::try_from_object(act, *b->object);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->path().level, 0);
    ASSERT_TRUE(ref->path().names());
    EXPECT_EQ(ref->path().names()->to_utf8_lossy().into_string(), "a.b");
    EXPECT_EQ(text(ref->path().full_path), "_level0.a.b");
    auto resolved = ref->resolve(act);
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(resolved->from_cache);
    EXPECT_TRUE(resolved->object == *b->object);
    EXPECT_EQ(text(*Value(*ref).to_string(act)), "_level0.a.b");
    EXPECT_EQ(text(Value(*ref).type_of(act)), "movieclip");

    // Two values made for one clip at different times are equal.
    auto again = MovieClipReference::try_from_object(act, *b->object);
    EXPECT_TRUE(Value(*ref).abstract_eq(act, Value(*again))->as_bool_unchecked());
    EXPECT_TRUE(Value(*ref).eq(Value(*again)));
    // Plain objects give no reference.
    EXPECT_FALSE(MovieClipReference::try_from_object(act, Object::make(cx.strings, std::nullopt)));
    root.kept.push_back(Value(*ref));
  });
}

TEST(MovieClipReference, StaleCacheResolvesByPath) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    Activation act = make_activation(cx, h, 7);
    const auto a = h.new_clip(cx, root, "a", h.level0(), 7);
    root.kept.push_back(Value(*MovieClipReference::try_from_object(act, *a->object)));
    // The clip gets a new script object; the old one is collected.
    gc::Gc<testing::FakeClip>::write(cx.mc, a).object = Object::make(
        cx.strings, std::nullopt, NativeObject(native::MovieClip{testing::handle_of(a)}));
  });
  h.collect_all();
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    Activation act = make_activation(cx, h, 7);
    const MovieClipReference ref = root.kept.at(0).as_clip_unchecked();
    auto resolved = ref.resolve(act);
    ASSERT_TRUE(resolved);
    EXPECT_FALSE(resolved->from_cache);
    EXPECT_TRUE(resolved->object == *testing::clip_of(resolved->display)->object);
    EXPECT_EQ(text(ref.to_path_string(act)), "_level0.a");
    // A missing child fails the resolution: the empty string, no object.
    gc::Gc<testing::FakeClip>::write(cx.mc, h.level0()).children.clear();
    EXPECT_FALSE(ref.resolve(act));
    EXPECT_TRUE(ref.to_path_string(act).is_empty());
    EXPECT_FALSE(*Value(ref).to_object(act));
  });
}

TEST(MovieClipReference, OlderMoviesUseTheNearestClip) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const auto clip = h.new_clip(cx, root, "holder", h.level0(), 5);
    const auto field = cx.mc.make<testing::FakeClip>();
    testing::FakeClip& f = gc::Gc<testing::FakeClip>::write(cx.mc, field);
    f.kind = DisplayObjectKind::EditText;
    f.name = "field";
    f.parent = clip;
    f.object = Object::make(cx.strings, std::nullopt, NativeObject(native::TextField{testing::handle_of(field)}));
    root.clips.push_back(field);
    Activation v5 = make_activation(cx, h, 5);
    auto ref = MovieClipReference::try_from_object(v5, *field->object);
    ASSERT_TRUE(ref);
    EXPECT_EQ(text(ref->path().full_path), "_level0.holder");
    Activation v6 = make_activation(cx, h, 6);
    EXPECT_FALSE(MovieClipReference::try_from_object(v6, *field->object));
  });
}

TEST(PushAction, ClipObjectsFromRegistersBecomeClipValues) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const auto a = h.new_clip(cx, root, "a", h.level0(), 7);
    cx.avm1.global_registers()[0] = Value(*a->object);
    testing::run_frame(cx, h, testing::Code().push_register(0), 7);
    const Value pushed = cx.avm1.pop();
    ASSERT_TRUE(pushed.is_movie_clip());
    EXPECT_EQ(text(pushed.as_clip_unchecked().path().full_path), "_level0.a");
  });
}

// f(a, b, c) with the body, called with the clip "a" of level 0, the number
// 5 and a plain object: registers 1 to 3 hold them, register 7 is past the
// frame's registers.
testing::Code call_of_f(const testing::Code& body) {
  namespace flags = swf::avm1::types;
  testing::Code frame;
  frame.define_function2("f", 4, flags::SUPPRESS_THIS | flags::SUPPRESS_ARGUMENTS | flags::SUPPRESS_SUPER,
                         {{1, "a"}, {2, "b"}, {3, "c"}}, body);
  frame.push_int(0).op(swf::avm1::ActionCode::InitObject).push_int(5).push_str("a");
  frame.op(swf::avm1::ActionCode::GetVariable).push_int(3).push_str("f");
  frame.op(swf::avm1::ActionCode::CallFunction);
  return frame;
}

// One Push of a function's registers, pool entries and literals mixed: each
// value as the full rule gives it, in order, whether it is pushed by the run
// loop's own steps or, from the first clip or literal on, by the general ones.
TEST(PushAction, MixedValuesOfAFunctionFrameKeepTheirOrder) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    h.new_clip(cx, root, "a", h.level0(), 7);
    testing::Code body;
    body.constant_pool({"k"});
    body.raw(0x96, {4, 2, 4, 1, 0, 'l', 'i', 't', 0, 8, 0, 4, 7, 4, 3, 4, 2});
    body.raw(0x96, {4, 3, 4, 2, 8, 0});
    const std::vector<Value> values = testing::run_and_take(h, cx, call_of_f(body));
    ASSERT_EQ(values.size(), 11u);
    const auto is_five = [](const Value& v) { return v.is_number() && v.as_number_unchecked() == 5; };
    const auto is_text = [](const Value& v, std::string_view t) { return v.is_string() && text(v.as_string_unchecked()) == t; };
    const auto is_plain_object = [](const Value& v) { return v.is_object() && !v.is_movie_clip(); };
    EXPECT_TRUE(is_five(values[0]));
    ASSERT_TRUE(values[1].is_movie_clip());
    EXPECT_EQ(text(values[1].as_clip_unchecked().path().full_path), "_level0.a");
    EXPECT_TRUE(is_text(values[2], "lit"));
    EXPECT_TRUE(is_text(values[3], "k"));
    EXPECT_TRUE(values[4].is_undefined());
    EXPECT_TRUE(is_plain_object(values[5]));
    EXPECT_TRUE(is_five(values[6]));
    // The second Push: all of it by the run loop's steps.
    EXPECT_TRUE(is_plain_object(values[7]));
    EXPECT_TRUE(is_five(values[8]));
    EXPECT_TRUE(is_text(values[9], "k"));
    EXPECT_TRUE(values[10].is_undefined());  // f's result
  });
}

// Pushes of one to three values, which the run loop writes without its
// loop: a value that takes the full rule (a clip from a register, a literal,
// a register past the frame's) at any place, and the values around it, each
// as the full rule gives it, in order.
TEST(PushAction, ShortPushesKeepTheirOrderWhereAValueTakesTheFullRule) {
  enum class Is { Five, Clip, Lit, K, Undefined, Object };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> payload;  // registers: 1 a clip, 2 the number 5, 3 a plain object
    std::vector<Is> pushed;
  };
  const std::vector<std::uint8_t> lit = {0, 'l', 'i', 't', 0};
  const auto cat = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const std::vector<std::uint8_t> clip = {4, 1}, five = {4, 2}, object = {4, 3}, past = {4, 7}, k = {8, 0};
  const Case cases[] = {
      {"a clip", clip, {Is::Clip}},
      {"a literal", lit, {Is::Lit}},
      {"past the registers", past, {Is::Undefined}},
      {"5, a clip", cat({five, clip}), {Is::Five, Is::Clip}},
      {"a clip, 5", cat({clip, five}), {Is::Clip, Is::Five}},
      {"5, a literal", cat({five, lit}), {Is::Five, Is::Lit}},
      {"5, k, a clip", cat({five, k, clip}), {Is::Five, Is::K, Is::Clip}},
      {"an object, a literal, 5", cat({object, lit, five}), {Is::Object, Is::Lit, Is::Five}},
      {"a literal, a clip, k", cat({lit, clip, k}), {Is::Lit, Is::Clip, Is::K}},
      {"5, past the registers, an object", cat({five, past, object}), {Is::Five, Is::Undefined, Is::Object}},
  };
  for (const Case& c : cases) {
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot& root) {
      h.new_clip(cx, root, "a", h.level0(), 7);
      testing::Code body;
      body.constant_pool({"k"});
      body.raw(0x96, c.payload);
      const std::vector<Value> values = testing::run_and_take(h, cx, call_of_f(body));
      ASSERT_EQ(values.size(), c.pushed.size() + 1) << c.what;  // and f's result
      for (std::size_t i = 0; i < c.pushed.size(); ++i) {
        const Value& v = values[i];
        switch (c.pushed[i]) {
          case Is::Five: EXPECT_TRUE(v.is_number() && v.as_number_unchecked() == 5) << c.what << " #" << i; break;
          case Is::Clip:
            ASSERT_TRUE(v.is_movie_clip()) << c.what << " #" << i;
            EXPECT_EQ(text(v.as_clip_unchecked().path().full_path), "_level0.a") << c.what;
            break;
          case Is::Lit: EXPECT_TRUE(v.is_string() && text(v.as_string_unchecked()) == "lit") << c.what << " #" << i; break;
          case Is::K: EXPECT_TRUE(v.is_string() && text(v.as_string_unchecked()) == "k") << c.what << " #" << i; break;
          case Is::Undefined: EXPECT_TRUE(v.is_undefined()) << c.what << " #" << i; break;
          case Is::Object: EXPECT_TRUE(v.is_object() && !v.is_movie_clip()) << c.what << " #" << i; break;
        }
      }
      EXPECT_TRUE(values.back().is_undefined()) << c.what;
    });
  }
}

}  // namespace
}  // namespace kestrune::avm1
