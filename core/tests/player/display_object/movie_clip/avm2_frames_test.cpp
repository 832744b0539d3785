// AVM2 clips in a player with the built-in library: SymbolClass binding at
// frame time, AS3 objects made in the construct phase, frame-script
// registration and the labels of a frame range.
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/display/clip_construction.hpp"
#include "core/player/wiring/abc_frame.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/library/movie_library.hpp"
#include "timeline_fixture.hpp"

namespace kestrune {
namespace {

using test::Tags;

// Builds small AS3 movies tag by tag, plays them in a player and inspects what their frames left
// behind: bound classes, AS3 objects, frame scripts and labels. This helper writes the SymbolClass
// body, a 16-bit count followed by an id and a name per entry, and most of the binding tests
// differ just in that list. Results are read from the clip's shared data, the movie library and
// the AVM2 context's movie links, while warnings are read from a log capture. Where a test steps
// the player first, the step matters, since it makes the root's AS3 object and runs the frame's
// tags.
Tags symbol_classes(std::initializer_list<std::pair<std::uint16_t, std::string_view>> entries) {
  Tags body;
  body.u16(static_cast<std::uint16_t>(entries.size()));
  for (const auto& [id, name] : entries) body.u16(id).str(name);
  return body;
}

// Gives "none" for an unbound class, so a missing binding fails as a readable text difference
// instead of a null access. The bound object must be a class object, as the cast relies on it.
std::string class_name(const std::optional<gc::Gc<gc::Object>>& bound) {
  if (!bound) return "none";
  return avm2::ClassObject(bound->cast<avm2::ClassObjectData>())->inner_class()->name().to_qualified_name_text();
}

// The depth must be occupied, because the lookup result is dereferenced without a check, and the
// child there must be a movie clip.
MovieClip child_clip(UpdateContext& context, std::int32_t depth) {
  return MovieClip::expect(*test::root_of(context).as_display_object().get().children->child_at_depth(depth));
}

TEST(Avm2FramesTest, SymbolClassesBindByCharacterKindWhenTheirFrameIsReached) {
  Tags tags;
  tags.define_shape(1).define_sprite(10, 1, test::sprite_of(1));
  // The four entries take four routes: a sprite, a shape, an id that was never defined, and 0 for
  // the root.
  tags.tag(76, symbol_classes({{10, "flash.display.MovieClip"},
                               {1, "flash.display.Shape"},
                               {7, "flash.display.MovieClip"},
                               {0, "flash.display.MovieClip"}}));
  tags.show_frame().end();
  // The capture has to exist before the player is made and stepped, or the warning about id 7
  // would be missed.
  base::log::Capture capture("warn");
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true}));
  player.step();
  player.with([&](UpdateContext& context) {
    const MovieClip root = test::root_of(context);
    const MovieLibrary& library = *context.library.library_for_movie(root.movie());
    // A sprite's class is kept in the data its prototype shares, so it is read from there and not
    // from the list of character classes.
    const auto sprite = MovieClip::from(*library.character_by_id(10)->prototype);
    EXPECT_EQ(class_name(sprite->shared()->symbol_class), "flash.display::MovieClip");
    // Only id 0 stands for the running clip: it takes the class and becomes character 0.
    EXPECT_EQ(class_name(root.shared()->symbol_class), "flash.display::MovieClip");
    ASSERT_NE(library.character_by_id(0), nullptr);
    EXPECT_EQ(library.character_by_id(0)->tag, CharacterTag::MovieClip);
    // Naming an undefined id must not create a character for it.
    EXPECT_EQ(library.character_by_id(7), nullptr);
    const auto& classes = context.avm2.movie_links.character_classes;
    // Just the shape lands in this list; the sprite and the root keep their classes in their own
    // shared data.
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].id, 1);
    EXPECT_EQ(context.avm2.uncaught_error_count, 0u);
    // The frame's entry is gone: a second visit loads nothing again.
    EXPECT_TRUE(root.shared()->timeline.borrow()->frame_avm2_tags.empty());
  });
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::movie_clip", base::log::Level::Warn,
                               "Symbol class flash.display::MovieClip names character id 7"));
}

TEST(Avm2FramesTest, AnUnsuitableSymbolClassIsReportedAndBindsNothing) {
  Tags tags;
  tags.define_sprite(10, 1, test::sprite_of(1));
  // Two different failures: id 10 exists but is a sprite, which cannot take a BitmapData class,
  // and the class named for id 11 does not exist.
  tags.tag(76, symbol_classes({{10, "flash.display.BitmapData"}, {11, "no.such.Class"}}));
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true}));
  player.step();
  player.with([&](UpdateContext& context) {
    const MovieLibrary& library = *context.library.library_for_movie(test::root_of(context).movie());
    EXPECT_FALSE(MovieClip::from(*library.character_by_id(10)->prototype)->shared()->symbol_class);
    // Both entries count as errors, so the first failure does not keep the second entry from being
    // processed. An undefined id with a known class, as in the test before, gives a warning and no
    // error.
    EXPECT_EQ(context.avm2.uncaught_error_count, 2u);
  });
}

TEST(Avm2FramesTest, TheRootAndItsTimelineChildrenGetTheirObjectsInTheFirstConstructPhase) {
  Tags tags;
  tags.define_sprite(10, 2, test::sprite_of(2)).define_sprite(11, 2, test::sprite_of(2));
  // Sprite 10 has no entry and so behaves as a plain MovieClip, next to sprite 11 with its Sprite
  // class. Both have two frames, so either could move on.
  tags.tag(76, symbol_classes({{11, "flash.display.Sprite"}}));
  test::place2(tags, {.depth = 1, .id = 10});
  test::place2(tags, {.depth = 2, .id = 11}).show_frame().show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true, .frames = 2}));
  player.step();
  player.with([&](UpdateContext& context) {
    const MovieClip root = test::root_of(context);
    EXPECT_TRUE(root.as_display_object().get().has_avm2_object);
    EXPECT_TRUE(root.has_flag(movie_clip_flags::INITIALIZED));
    // Sprite's constructor constructed the children the root's first frame placed.
    for (const std::int32_t depth : {1, 2}) {
      const MovieClip child = child_clip(context, depth);
      EXPECT_TRUE(child.as_display_object().get().has_avm2_object) << depth;
      EXPECT_TRUE(child.has_flag(movie_clip_flags::INITIALIZED)) << depth;
    }
    // A Sprite class on a timeline clip stops it; a MovieClip plays on.
    EXPECT_TRUE(child_clip(context, 1).has_flag(movie_clip_flags::PLAYING));
    EXPECT_FALSE(child_clip(context, 2).has_flag(movie_clip_flags::PLAYING));
  });
  // The second step shows the effect of the playing flags: child 1 goes on to frame 2 and child 2
  // stays on frame 1.
  player.step();
  player.with([&](UpdateContext& context) {
    EXPECT_EQ(child_clip(context, 1).current_frame(), 2);
    EXPECT_EQ(child_clip(context, 2).current_frame(), 1);
  });
}

TEST(Avm2FramesTest, AFrameScriptRegisteredOutsideTheScriptPhaseIsDueAndNullRemovesIt) {
  Tags tags;
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true}));
  player.step();
  player.with([&](UpdateContext& context) {
    DisplayContext ctx = display_object::display_context(context);
    const MovieClip root = test::root_of(context);
    // The root's own AS3 object stands in for a function. That works because the test takes no
    // further step, so the registered scripts are not run. The step above is needed for the object
    // to exist.
    const avm2::Object script = avm2::Object::from_handle(*root.as_display_object().get().avm2_object);
    // The list is indexed by frame number, so registering frame 5 grows it to the slots 0 to 5.
    // The root shows frame 1, hence nothing becomes pending.
    avm2::register_frame_script(ctx, root, 5, script);
    EXPECT_EQ(root.data().frame_scripts.size(), 6u);
    EXPECT_FALSE(root.data().frame_script_pending);
    // Puts the root in the state after frame 1's script has had its turn. Registering for that
    // shown frame must clear this mark, or the new script would count as already queued.
    root.data_mut(ctx.mc).last_queued_script_frame = 1;
    avm2::register_frame_script(ctx, root, 1, script);
    EXPECT_TRUE(root.data().frame_script_pending);
    EXPECT_FALSE(root.data().last_queued_script_frame);
    // Removal empties the slot but keeps the list's length, so the other frames keep their index.
    avm2::register_frame_script(ctx, root, 5, std::nullopt);
    EXPECT_EQ(root.data().frame_scripts.size(), 6u);
    EXPECT_FALSE(root.data().frame_scripts[5]);
    EXPECT_TRUE(root.data().frame_scripts[1]);
  });
}

TEST(Avm2FramesTest, LabelsInARangeComeByFrameKeepingTheOrderOfOneFrame) {
  Tags tags;
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true}));
  player.with([&](UpdateContext& context) {
    const MovieClip root = test::root_of(context);
    // The labels are written straight into the timeline, out of frame order and with frame 3
    // twice, so the sorting must come from labels_in_range.
    root.shared()->timeline.borrow_mut(context.mc, root.shared())->frame_labels = {
        {6, test::w("six")}, {3, test::w("three")}, {5, test::w("five")}, {3, test::w("three again")}};
    // The end of the range is exclusive: from 3 to 6 takes frames 3 and 5 and leaves out "six".
    const auto labels = root.labels_in_range(3, 6);
    std::vector<std::string> got;
    for (const auto& [label, frame] : labels) got.push_back(test::utf8(label) + "@" + std::to_string(frame));
    EXPECT_EQ(got, (std::vector<std::string>{"three@3", "three again@3", "five@5"}));
  });
}

}  // namespace
}  // namespace kestrune

namespace kestrune {
namespace {

// DefineBitsLossless of a 1 x 1 32-bit image; its pixels are decoded only when drawn.
Tags& define_lossless(Tags& tags, std::uint16_t id) { return tags.tag(20, Tags().u16(id).u8(5).u16(1).u16(1)); }

TEST(Avm2FramesTest, BitmapClassesAreMarkedAndMorphShapesTakeNone) {
  Tags tags;
  define_lossless(tags, 1);
  define_lossless(tags, 2);
  test::define_morph_shape(tags, 3);
  // One entry for each outcome: two bitmaps that differ in the kind of class they get, and a morph
  // shape that is refused.
  tags.tag(76, symbol_classes(
                   {{1, "flash.display.BitmapData"}, {2, "flash.display.Bitmap"}, {3, "flash.display.MovieClip"}}));
  tags.show_frame().end();
  base::log::Capture capture("warn");
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true}));
  player.step();
  player.with([&](UpdateContext& context) {
    std::vector<std::pair<std::uint16_t, avm2::BitmapClassMark>> marks;
    for (const auto& entry : context.avm2.movie_links.character_classes) marks.emplace_back(entry.id, entry.mark);
    // The order of the entries is checked along with the marks, and the missing id 3 shows that
    // the refused class left no entry.
    EXPECT_EQ(marks, (std::vector<std::pair<std::uint16_t, avm2::BitmapClassMark>>{
                         {1, avm2::BitmapClassMark::BitmapData}, {2, avm2::BitmapClassMark::Bitmap}}));
  });
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::movie_clip", base::log::Level::Warn,
                               "Symbol class flash.display::MovieClip cannot be assigned to character id 3"));
}

// A rewind replays the frames before the target, but a frame's ABC and
// SymbolClass tags run only the first time it is reached.
TEST(Avm2FramesTest, ARewindDoesNotRunAFramesSymbolClassesAgain) {
  Tags tags;
  tags.show_frame().show_frame();
  // The tag stands after two shown frames and so belongs to frame 3. Its class does not exist,
  // which makes each run of the tag visible as one more error.
  tags.tag(76, symbol_classes({{5, "no.such.Class"}})).show_frame();
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true, .frames = 4}));
  for (int i = 0; i < 4; ++i) player.step();
  player.with([&](UpdateContext& context) {
    EXPECT_EQ(context.avm2.uncaught_error_count, 1u);
    DisplayContext ctx = display_object::display_context(context);
    // Four steps have brought the root to frame 4, so going to 3 is a rewind. Running the tag
    // again would raise the count to 2.
    test::root_of(context).run_goto(ctx, 3, false);
    EXPECT_EQ(test::root_of(context).current_frame(), 3);
    EXPECT_EQ(context.avm2.uncaught_error_count, 1u);
  });
}

// The frame's entry is taken under the timeline's guard: anyone still
// holding it is a broken invariant, never a silent skip.
TEST(Avm2FramesDeathTest, TakingAFramesEntryWhileTheTimelineIsHeldIsFatal) {
  Tags tags;
  tags.tag(76, symbol_classes({{0, "flash.display.MovieClip"}})).show_frame().end();
  // The statement runs in a child process, so the player is built inside it and the abort does not
  // end the test program. The last argument is matched against the child's error output.
  EXPECT_DEATH(
      {
        test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true}));
        player.with([&](UpdateContext& context) {
          const MovieClip root = test::root_of(context);
          // This guard must stay alive until the call below has been made; as a temporary it would
          // be released at once and the call would meet no conflict.
          const auto held = root.shared()->timeline.borrow();
          DisplayContext ctx = display_object::display_context(context);
          (void)movie_clip::run_abc_and_symbol_class(ctx, root.as_display_object(), 0);
        });
      },
      "already");
}

}  // namespace
}  // namespace kestrune
