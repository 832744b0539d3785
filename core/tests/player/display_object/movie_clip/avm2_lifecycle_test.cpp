// AVM2 clips in a player: when their AS3 objects are made, which children a
// construct step leaves for constructChildren, frame scripts registered for
// the frame on show, gotos into a named scene, and a class whose symbol
// cannot be made.
#include <gtest/gtest.h>

#include "core/avm2/context.hpp"
#include "core/avm2/display/clip_construction.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/globals/display.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/avm2/timeline_control.hpp"
#include "core/display_object/frame_phases.hpp"
#include "core/player/wiring/preload.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "timeline_fixture.hpp"

namespace kestrune {
namespace avm2_lifecycle_test {

using avm2::NativeMethod;
using avm2::Result;
using avm2::Value;
using test::Tags;

Tags symbol_classes(std::initializer_list<std::pair<std::uint16_t, std::string_view>> entries) {
  Tags body;
  body.u16(static_cast<std::uint16_t>(entries.size()));
  for (const auto& [id, name] : entries) body.u16(id).str(name);
  return body;
}

bool has_object(DisplayObject object) { return object.get().has_avm2_object; }

DisplayObject child_at(DisplayObject parent, std::int32_t depth) {
  return parent.get().children->child_at_depth(depth).value();
}

TEST(Avm2LifecycleTest, AClipWithFramesGetsNoObjectBeforeItsFirstFrameIsLoaded) {
  Tags tags;
  tags.show_frame().show_frame().end();
  // The root's stream stays unread, as while the movie still loads.
  bool loading = true;
  EngineHooks hooks;
  movie_clip::install_preload_hooks(hooks);
  const auto preload = hooks.preload_root;
  hooks.preload_root = [&](UpdateContext& context, const WorkLimit& limit) -> std::optional<bool> {
    if (loading) return false;
    return preload(context, limit);
  };
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true, .frames = 2}),
                              [&](PlayerBuilder& b) { b.with_engine_hooks(hooks); });
  player.with([](UpdateContext& context) { test::root_of(context).shared_mut(context.mc).preload.next_frame = 1; });
  player.step();
  player.step();
  player.with([&](UpdateContext& context) {
    EXPECT_FALSE(has_object(test::root_of(context).as_display_object()));
    EXPECT_EQ(context.avm2.uncaught_error_count, 0u);
  });
  // Once the first frame is read, the next construct step makes the object.
  loading = false;
  player.step();
  EXPECT_TRUE(
      player.with([](UpdateContext& context) { return has_object(test::root_of(context).as_display_object()); }));
}

TEST(Avm2LifecycleTest, ASpriteDocumentClassLeavesTheRootPlaying) {
  Tags tags;
  tags.tag(76, symbol_classes({{0, "flash.display.Sprite"}}));
  tags.show_frame().show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true, .frames = 2}));
  player.step();
  EXPECT_TRUE(
      player.with([](UpdateContext& context) { return has_object(test::root_of(context).as_display_object()); }));
  EXPECT_TRUE(player.playing());
  player.step();
  EXPECT_EQ(player.frame(), 2);
}

// Sprite 11 inside sprite 10 inside the root, all on their first frames:
// placed while their parents had no AS3 object.
Tags nested_sprites() {
  Tags inner;
  test::place2(inner, {.depth = 1, .id = 11}).show_frame().end();
  Tags tags;
  tags.define_sprite(11, 1, test::sprite_of(1)).define_sprite(10, 1, inner);
  test::place2(tags, {.depth = 1, .id = 10}).show_frame().end();
  return tags;
}

TEST(Avm2LifecycleTest, AChildPlacedBeforeItsParentHadAnObjectWaitsForConstructChildren) {
  // The player's construct phase is left out: the test takes its steps.
  EngineHooks hooks;
  hooks.construct_frame = [](UpdateContext&) {};
  test::TimelinePlayer player(test::movie_of(nested_sprites(), {.version = 10, .as3 = true}),
                              [&](PlayerBuilder& b) { b.with_engine_hooks(hooks); });
  player.step();
  player.with([&](UpdateContext& context) {
    DisplayContext ctx = display_object::display_context(context);
    const MovieClip root = test::root_of(context);
    ASSERT_FALSE(has_object(root.as_display_object()));
    const DisplayObject outer = child_at(root.as_display_object(), 1);
    const DisplayObject inner = child_at(outer, 1);
    // The root gets its object without its constructor: its construct step
    // passes over the child, which waits for the constructor's call.
    avm2::allocate_clip_object(ctx, root);
    root.construct_frame(ctx);
    EXPECT_FALSE(has_object(outer));
    EXPECT_FALSE(has_object(inner));
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    const Value receiver(avm2::Object::from_handle(*root.as_display_object().get().avm2_object));
    ASSERT_TRUE(avm2::globals::flash::display::sprite::construct_children(cx, receiver, {}));
    // The child's own Sprite constructor made its child in turn.
    EXPECT_TRUE(has_object(outer));
    EXPECT_TRUE(has_object(inner));
    EXPECT_FALSE(root.has_flag(movie_clip_flags::CONSTRUCTING_CHILDREN));
  });
}

TEST(Avm2LifecycleTest, InTheFirstFrameTheDocumentConstructorMakesEveryTimelineChild) {
  test::TimelinePlayer player(test::movie_of(nested_sprites(), {.version = 10, .as3 = true}));
  player.step();
  player.with([&](UpdateContext& context) {
    const DisplayObject outer = child_at(test::root_of(context).as_display_object(), 1);
    EXPECT_TRUE(has_object(outer));
    EXPECT_TRUE(has_object(child_at(outer, 1)));
  });
}

// Frame scripts made from C++ functions; each run is recorded.
std::vector<std::string>* g_runs = nullptr;
std::optional<avm2::Object> g_second;

Result<Value> second_script(avm2::Context&, Value, std::span<const Value>) {
  g_runs->push_back("second");
  return Value();
}

// Registers the second script for the frame on show, while scripts run.
Result<Value> first_script(avm2::Context& cx, Value, std::span<const Value>) {
  g_runs->push_back("first");
  DisplayContext ctx = cx.player->display_context();
  const MovieClip root = MovieClip::expect(*ctx.stage.get().children->child_at_depth(0));
  avm2::register_frame_script(ctx, root, root.current_frame(), g_second);
  return Value();
}

avm2::Object script_of(avm2::Context& cx, std::string name, NativeMethod native) {
  auto method = cx.mc.make<avm2::Method>(std::move(name), native);
  return avm2::function_from_method(cx, avm2::BoundMethod{method, std::nullopt, {}, std::nullopt, std::nullopt});
}

TEST(Avm2LifecycleTest, AScriptRegisteredForTheShownFrameWhileScriptsRunRunsInTheSamePhase) {
  std::vector<std::string> runs;
  g_runs = &runs;
  Tags tags;
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true}));
  player.step();
  player.with([&](UpdateContext& context) {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    g_second = script_of(cx, "second", second_script);
    DisplayContext ctx = display_object::display_context(context);
    avm2::register_frame_script(ctx, test::root_of(context), 1, script_of(cx, "first", first_script));
  });
  // Registered outside the phase: due in the next one, though frame 1's turn has passed.
  player.step();
  EXPECT_EQ(runs, (std::vector<std::string>{"first", "second"}));
  // Once per visit: the one-frame root stays on frame 1 and runs nothing again.
  player.step();
  EXPECT_EQ(runs.size(), 2u);
  // Registered again outside the phase, the shown frame's script is due again.
  player.with([&](UpdateContext& context) {
    DisplayContext ctx = display_object::display_context(context);
    avm2::register_frame_script(ctx, test::root_of(context), 1, g_second);
  });
  player.step();
  EXPECT_EQ(runs, (std::vector<std::string>{"first", "second", "second"}));
  g_second.reset();
  g_runs = nullptr;
}

TEST(Avm2LifecycleTest, AFrameOfANamedSceneCountsFromTheScenesStart) {
  // Scenes "A" at frame 1 and "B" at frame 11 of 20.
  Tags tags;
  tags.tag(86, Tags().u8(2).u8(0).str("A").u8(10).str("B").u8(0));
  for (int i = 0; i < 20; ++i) tags.show_frame();
  tags.end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true, .frames = 20}));
  player.step();
  player.with([&](UpdateContext& context) {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    DisplayContext ctx = display_object::display_context(context);
    const MovieClip root = test::root_of(context);
    const struct {
      Value frame;
      const char* scene;
      std::uint16_t expected;
    } cases[] = {{Value(std::int32_t{3}), "B", 13},
                 {Value(cx.intern("3")), "B", 13},
                 {Value(std::int32_t{3}), "A", 3},
                 {Value(std::int32_t{15}), "B", 20}};
    for (const auto& c : cases) {
      ASSERT_TRUE(avm2::goto_frame_avm2(cx, ctx, root, c.frame, cx.intern(c.scene), true)) << c.scene;
      EXPECT_EQ(root.current_frame(), c.expected) << c.scene;
    }
  });
}

TEST(Avm2LifecycleTest, AClassWhoseSymbolIsMissingThrowsWhenMade) {
  Tags tags;
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true}));
  player.step();
  player.with([&](UpdateContext& context) {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    const avm2::ClassObject movie_clip = context.avm2.classes().movie_clip;
    auto& symbols = context.avm2.movie_links.class_symbols;
    symbols.push_back(avm2::ClassSymbol{movie_clip->inner_class(), test::root_of(context).movie(), 99});
    const Result<Value> made = avm2::ClassObject::construct(cx, movie_clip, {});
    symbols.pop_back();
    ASSERT_FALSE(made);
    const Value thrown = made.error().value();
    EXPECT_EQ(thrown.coerce_to_string(cx)->display(), "Error: Error #2136: The SWF file  contains invalid data.");
    EXPECT_TRUE(avm2::ClassObject::construct(cx, movie_clip, {}))
        << "without the binding the class makes an empty clip";
  });
}

}  // namespace
}  // namespace kestrune
