/*
 * Checks how AVM1 turns slash, dot and colon paths into objects, variables and clips, and how
 * scopes behave around clips. Tests that need clips first call build_tree, which sets up the same
 * small tree with known variables. Some then run GetVariable as bytecode through traced, which
 * compares the printed text; others call the activation's resolve functions, a clip reference or
 * Scope directly. Throwing getters, local definitions inside a with block, removed clips and the
 * copying of scope chains have tests of their own.
 */
#include <gtest/gtest.h>

#include "core/avm1/movie_clip_reference.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace {

using testing::Code;
using testing::FakeClip;
using testing::handle_of;
using testing::Harness;
using testing::make_activation;
using testing::str;
using testing::text;
using Op = swf::avm1::ActionCode;

// level 0 ─ a ─ b (holds c = 5)
//             └ shape (no script object)
// and levels 2 and −1 beside it.
struct Tree {
  gc::Gc<FakeClip> a;
  gc::Gc<FakeClip> b;
  // Has no script object, so it can't be dereferenced like the other clips; a path that reaches it
  // gives its parent's object.
  gc::Gc<FakeClip> shape;
  gc::Gc<FakeClip> level2;
  gc::Gc<FakeClip> level_minus1;
};

// Has to run inside mutate, on a harness whose level 0 exists. It uses EXPECT rather than ASSERT
// because a function that returns a value can't contain an ASSERT.
Tree build_tree(Harness& h, Context& cx, testing::TestRoot& root) {
  const auto stage = *h.player.stage_clip;
  const auto a = h.new_clip(cx, root, "a", h.level0(), 7);
  const auto b = h.new_clip(cx, root, "b", a, 7);
  const auto shape = h.new_clip(cx, root, "shape", a, 7);
  // A new clip comes with an object, so it is taken away again to make this one behave like a
  // plain shape.
  gc::Gc<FakeClip>::write(cx.mc, shape).object.reset();
  gc::Gc<FakeClip>::write(cx.mc, shape).kind = DisplayObjectKind::Graphic;
  // Levels are children of the stage and have no name; a path finds them by their number.
  const auto level2 = h.new_clip(cx, root, "", stage, 7);
  gc::Gc<FakeClip>::write(cx.mc, level2).level = 2;
  const auto level_minus1 = h.new_clip(cx, root, "", stage, 7);
  gc::Gc<FakeClip>::write(cx.mc, level_minus1).level = -1;
  const Tree t{a, b, shape, level2, level_minus1};
  // The parent link alone is not enough: the levels are also entered in the display's list. Level
  // 5 is never added, which the cases use as a missing level.
  h.display.levels.push_back(t.level2);
  h.display.levels.push_back(t.level_minus1);
  Activation act = make_activation(cx, h, 7);
  // "c" exists only on b, while "v" is 9 on a, 2 on level 2 and -1 on level -1, so the value read
  // tells which clip the path reached.
  EXPECT_TRUE(t.b->object->set(act, str(cx, "c"), Value(5)));
  EXPECT_TRUE(t.a->object->set(act, str(cx, "v"), Value(9)));
  EXPECT_TRUE(t.level2->object->set(act, str(cx, "v"), Value(2)));
  EXPECT_TRUE(t.level_minus1->object->set(act, str(cx, "v"), Value(-1)));
  return t;
}

// What trace(GetVariable(path)) prints in a frame of level 0.
std::string traced(Harness& h, Context& cx, std::uint8_t version, std::string_view path) {
  // Drops the output of earlier reads, so the single line expected below belongs to this path.
  h.player.traces.clear();
  testing::run_frame(cx, h, Code().push_str(path).op(Op::GetVariable).op(Op::Trace), version);
  EXPECT_EQ(h.player.traces.size(), 1u) << path;
  // Also covers the failed check above: back() on an empty vector would be undefined behaviour.
  return h.player.traces.empty() ? std::string() : h.player.traces.back();
}

TEST(TargetPaths, GetVariableByPath) {
  struct Case {
    std::uint8_t version;
    std::string_view path;
    std::string_view shown;
  };
  // The number after _level is read up to the first character that is no digit: "_level2x" means
  // level 2, and "_level" without digits means level 0. A level that does not exist gives
  // undefined, as "_level5.v" shows. "_flash0" means the same as "_level0". A clip is printed as
  // its full path from its level.
  const Case cases[] = {
      // _ROOT misses the with-case "_root" rule and is found as a special
      // name, which SWF 6 compares without case.
      {6, "_ROOT.a", "_level0.a"},
      {7, "_ROOT.a", "undefined"},
      {7, "_root.a", "_level0.a"},
      {7, "/", "_level0"},
      {7, "/a/b:c", "5"},
      {5, "/a/b:c", "5"},
      {4, "/a/b:c", "5"},
      {7, "_level0.a.v", "9"},
      {7, "_flash0.a.v", "9"},
      {7, "_level-1.v", "-1"},
      {7, "_level2x.v", "2"},
      {7, "_level.a.v", "9"},
      {7, "_LEVEL0.a.v", "undefined"},
      {6, "_LEVEL0.a.v", "9"},
      {7, "_level5.v", "undefined"},
      // A shape stands for the clip that holds it.
      {7, "a.shape.v", "9"},
      {7, "a:v", "9"},
      {7, ":v", "undefined"},
      {7, "a.nothing.v", "undefined"},
      {7, "a/b", "_level0.a.b"},
  };
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    // One tree serves all cases, since reading a path changes nothing in it.
    build_tree(h, cx, root);
    for (const Case& c : cases)
      EXPECT_EQ(traced(h, cx, c.version, c.path), c.shown) << c.path << " in " << int(c.version);
  });
}

TEST(TargetPaths, SwfFourReadsDotsAsPartOfTheName) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    build_tree(h, cx, root);
    Activation act = make_activation(cx, h, 4);
    // A variable whose name really contains a dot. SWF 4 finds it and gives 3, while SWF 5 takes
    // the same text as a path and gives the 9 held by clip a.
    ASSERT_TRUE(h.level0()->object->set(act, str(cx, "a.v"), Value(3)));
    EXPECT_EQ(traced(h, cx, 4, "a.v"), "3");
    EXPECT_EQ(traced(h, cx, 5, "a.v"), "9");
    // SWF 4 scripts cannot hold clips in variables.
    EXPECT_EQ(traced(h, cx, 4, "a"), "undefined");
    // The same name gives the clip one version later, so the undefined above is due to the version
    // and not to a missing member.
    EXPECT_EQ(traced(h, cx, 5, "a"), "_level0.a");
  });
}

TEST(TargetPaths, ParentStepsAndSlashMode) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const Tree t = build_tree(h, cx, root);
    Activation act = make_activation(cx, h, 7);
    const DisplayHandle level0 = handle_of(h.level0());
    // Resolves from any start object, but root-based paths still begin at level 0.
    auto resolve = [&](Object start, std::string_view path) {
      auto r = act.resolve_target_path(level0, start, str(cx, path), true, true);
      EXPECT_TRUE(r.has_value());
      // An error has already been reported above; it is turned into "no object" so the comparison
      // can still run.
      return r.value_or(std::nullopt);
    };
    // From b the path climbs to a, then to level 0, and steps down into a again.
    EXPECT_EQ(resolve(*t.b->object, "../../a"), t.a->object);
    EXPECT_EQ(resolve(*t.b->object, ".."), t.a->object);
    // The colon at the end adds no further step: the result is the clip two levels up.
    EXPECT_EQ(resolve(*t.b->object, "../..:"), h.level0()->object);
    // The root clip has no AVM1 parent.
    EXPECT_EQ(resolve(*h.level0()->object, ".."), std::nullopt);
    EXPECT_EQ(resolve(*h.level0()->object, ""), h.level0()->object);
    // The word "this" gives the activation's receiver, not the start object.
    EXPECT_EQ(resolve(*h.level0()->object, "this"), Value(act.this_value()).as_object());
    // In slash mode a dot belongs to the name; no clip is called "b.c".
    EXPECT_EQ(resolve(*h.level0()->object, "/a/b.c"), std::nullopt);
  });
}

TEST(TargetPaths, VariablePathsAndDisplayObjects) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const Tree t = build_tree(h, cx, root);
    Activation act = make_activation(cx, h, 7);
    const DisplayHandle level0 = handle_of(h.level0());

    auto split = act.resolve_variable_path(level0, str(cx, "/a/b:c"));
    // Two layers: the outer one tells whether resolving raised an error, the inner one whether
    // anything was found.
    ASSERT_TRUE(split && *split);
    // The colon splits the text: the part before it is resolved to b, and the part after it is
    // returned as a name without being read.
    EXPECT_EQ((*split)->first, *t.b->object);
    EXPECT_EQ(text((*split)->second), "c");
    // Without a colon or a dot there is no variable part to split off. The whole text comes back
    // as one name on level 0, though "a/b" would lead to a clip.
    auto whole = act.resolve_variable_path(level0, str(cx, "a/b/c"));
    ASSERT_TRUE(whole && *whole);
    EXPECT_EQ((*whole)->first, *h.level0()->object);
    EXPECT_EQ(text((*whole)->second), "a/b/c");

    auto by_object = act.resolve_target_display_object(level0, Value(*t.b->object), false);
    ASSERT_TRUE(by_object && *by_object);
    EXPECT_EQ(**by_object, handle_of(t.b));
    auto by_text = act.resolve_target_display_object(level0, Value(str(cx, "/a")), false);
    ASSERT_TRUE(by_text && *by_text);
    EXPECT_EQ(**by_text, handle_of(t.a));
    // An empty path gives no clip when the last argument is false and the start clip when it is
    // true. Finding no clip is not an error, so only the inner layer is empty.
    auto empty = act.resolve_target_display_object(handle_of(t.a), Value(str(cx, "")), false);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(*empty);
    auto empty_start = act.resolve_target_display_object(handle_of(t.a), Value(str(cx, "")), true);
    ASSERT_TRUE(empty_start && *empty_start);
    EXPECT_EQ(**empty_start, handle_of(t.a));
  });
}

TEST(TargetPaths, ReferenceFromPathResolvesByLevelAndNames) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const Tree t = build_tree(h, cx, root);
    // The text is taken apart into a level number and the instance names below it: 0 and "a.b".
    const MovieClipReference ref = MovieClipReference::from_path(cx.strings, str(cx, "_level0.a.b"));
    EXPECT_EQ(ref.path().level, 0);
    ASSERT_TRUE(ref.path().names());
    EXPECT_EQ(ref.path().names()->to_utf8_lossy().into_string(), "a.b");
    Activation act = make_activation(cx, h, 7);
    // The reference holds only the path; the object is looked up in the tree at this moment and
    // must be the one b has now.
    const auto resolved = ref.resolve(act);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->object, *t.b->object);
    const MovieClipReference level2 = MovieClipReference::from_path(cx.strings, str(cx, "_level2"));
    EXPECT_EQ(level2.path().level, 2);
    EXPECT_FALSE(level2.path().names()) << "a level has no instance names below it";
  });
}

// A path segment whose getter throws: the error reaches the script, which can
// catch it.
TEST(TargetPaths, ThrowingSegmentGetterGivesItsError) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    build_tree(h, cx, root);
    Code thrower;
    thrower.push_str("boom").op(Op::Throw);
    Activation act = make_activation(cx, h, 7);
    // A function defined without a name is left on the operand stack, and it outlasts the frame,
    // so the next line can pop it.
    testing::run_frame(cx, h, Code().define_function("", {}, thrower), 7);
    const Object getter = cx.avm1.pop().as_object_unchecked();
    const Object o = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
    o.add_property(cx.mc, str(cx, "p"), getter, std::nullopt, Attribute::None);
    ASSERT_TRUE(h.level0()->object->set(act, str(cx, "o"), Value(o)));
    Code body;
    // Getting to "x" means reading "p" first. Its getter throws, so the trace after the read must
    // not run.
    body.push_str("o.p.x").op(Op::GetVariable).op(Op::Trace);
    Code catcher;
    // Joins the fixed text with the variable "e", which the try block binds to the thrown value:
    // "caught " and "boom".
    catcher.push_str("caught ").push_str("e").op(Op::GetVariable).op(Op::Add2).op(Op::Trace);
    h.player.traces.clear();
    testing::run_frame(cx, h, Code().try_catch_finally(body, catcher, std::nullopt, "e"), 7);
    ASSERT_EQ(h.player.traces.size(), 1u);
    EXPECT_EQ(h.player.traces[0], "caught boom");
  });
}

TEST(TargetPaths, DefineLocalInAWithBlockDefinesAFunctionLocal) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code with_body;
    // Runs with o as the innermost scope object, so defining the local in the nearest scope would
    // put "z" on o.
    with_body.push_str("z").push_int(1).op(Op::DefineLocal);
    Code f;
    f.push_str("o").op(Op::GetVariable).with(with_body);
    // Reads "z" after the with block has ended; 1 shows that it became a local of the function.
    f.push_str("z").op(Op::GetVariable).op(Op::Trace);
    // Reads the same name straight from o, where undefined shows that the with object was left
    // alone.
    f.push_str("o").op(Op::GetVariable).push_str("z").op(Op::GetMember).op(Op::Trace);
    Code frame;
    // InitObject takes the number of members from the stack; 0 makes an empty object, which is
    // then stored as "o".
    frame.push_str("o").push_int(0).op(Op::InitObject).op(Op::SetVariable);
    frame.define_function("f", {}, f);
    frame.push_int(0).push_str("f").op(Op::CallFunction).op(Op::Pop);
    h.player.traces.clear();
    testing::run_frame(cx, h, frame, 7);
    EXPECT_EQ(h.player.traces, (std::vector<std::string>{"1", "undefined"}));
  });
}

TEST(TargetPaths, RemovedClipReadsFallBackToTheRoot) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const Tree t = build_tree(h, cx, root);
    Activation act = make_activation(cx, h, 7);
    // Both clips hold "q", with different values, so the number found tells which one was read.
    ASSERT_TRUE(t.b->object->set(act, str(cx, "q"), Value(1)));
    ASSERT_TRUE(h.level0()->object->set(act, str(cx, "q"), Value(2)));
    // Only flagged after its variables are set, so b's object still holds them when the scope is
    // searched.
    gc::Gc<FakeClip>::write(cx.mc, t.b).removed = true;
    Environment& env = cx.avm1.environment(7);
    const auto scope = cx.mc.make<Scope>(*t.b->object, env.global_scope, ScopeClass::Target);
    auto found = Scope::resolve(act, scope, str(cx, "q"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value.as_number_unchecked(), 2);
    // Only the value comes from the root; the holder reported is still the removed clip's object.
    EXPECT_EQ(found->holder, t.b->object);
    // "c" is still stored on b but not on the root. The lookup succeeds with undefined and must
    // not reveal the old 5.
    auto missing = Scope::resolve(act, scope, str(cx, "c"));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->value.is_undefined());
  });
}

TEST(TargetPaths, NewTargetScopeCopiesOnlyTheInnerLinks) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    const Tree t = build_tree(h, cx, root);
    Environment& env = cx.avm1.environment(7);
    // The chain under test runs from a with scope to a target scope for a, and then to the global
    // scope.
    const auto target = cx.mc.make<Scope>(*t.a->object, env.global_scope, ScopeClass::Target);
    const Object with_object = Object::bare(cx.mc);
    const auto with = cx.mc.make<Scope>(with_object, target, ScopeClass::With);
    // Gives a chain of the same shape with b in place of a. The with link has to be copied because
    // its parent changes, but it keeps the same object.
    const auto changed = Scope::new_target_scope(cx.mc, with, *t.b->object);
    EXPECT_NE(changed, with);
    EXPECT_EQ(changed->values, with_object);
    ASSERT_TRUE(changed->parent);
    EXPECT_EQ((*changed->parent)->values, *t.b->object);
    // Everything from the target scope's parent outwards is shared with the old chain, so the
    // global scope is the same one and not a copy.
    EXPECT_EQ((*changed->parent)->parent, env.global_scope);
    // The original chain is untouched.
    EXPECT_EQ((*with->parent)->values, *t.a->object);
  });
}

}  // namespace
}  // namespace kestrune::avm1
