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

}  // namespace
}  // namespace kestrune::avm1
