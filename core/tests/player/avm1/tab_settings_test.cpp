// The display list keeps an AVM1 clip's tabChildren setting as a property of
// the clip's script object: written as a script would, read as a switch.
#include <gtest/gtest.h>

#include "clip_movie.hpp"
#include "core/display_object/interactive.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/player/wiring/display_hooks.hpp"

namespace kestrune::avm1 {
namespace tab_settings_test {

using namespace testing;

TEST(TabSettings, TabChildrenOfAnAvm1ClipLivesOnItsScriptObject) {
  kestrune::test::TimelinePlayer player(clip_movie(8, Code()));
  player.step();
  player.with([](UpdateContext& context) {
    const DisplayObject clip = kestrune::test::root_of(context).as_display_object();
    DisplayContext display = display_object::display_context(context);
    EXPECT_TRUE(display_object::tab_children(display, clip)) << "undefined reads as true";
    display_object::set_tab_children(display, clip, false);
    EXPECT_FALSE(display_object::tab_children(display, clip));

    PlayerContext avm1(context);
    Context& cx = avm1.get();
    Environment& env = cx.avm1.environment(8);
    Activation act(cx, ActivationIdentifier::root("[Test]"), 8, env.global_scope, cx.avm1.constant_pool(),
                   handle_of(clip), Value());
    const auto object = cx.display.avm1_object(handle_of(clip));
    ASSERT_TRUE(object);
    const auto stored = object->get(act, AvmString::new_utf8(cx.mc, "tabChildren"));
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->is_bool());
    EXPECT_FALSE(stored->as_bool_unchecked());
    // A script's own value is read by the switch rules: the string "0" is
    // true from SWF 7.
    ASSERT_TRUE(object->set(act, AvmString::new_utf8(cx.mc, "tabChildren"), Value(AvmString::new_utf8(cx.mc, "0"))));
    EXPECT_TRUE(display_object::tab_children(display, clip));
  });
}

// tabEnabled is read as an AVM1 boolean by the root's version: text is a
// number up to SWF 6 and true when not empty from SWF 7. Without a value the
// kind's default answers (a clip without tabIndex or mouse handlers: false).
TEST(TabSettings, TabEnabledTextZeroIsFalseInSwf6AndTrueInSwf7) {
  for (const std::uint8_t version : {6, 7}) {
    kestrune::test::TimelinePlayer player(clip_movie(version, Code()));
    player.step();
    player.with([&](UpdateContext& context) {
      const DisplayObject clip = kestrune::test::root_of(context).as_display_object();
      const InteractiveObject object = *InteractiveObject::from(clip);
      DisplayContext display = display_object::display_context(context);
      EXPECT_FALSE(interactive::tab_enabled(display, object)) << "undefined gives the default";
      clip.write(context.mc).interactive.tab_index = 3;
      EXPECT_TRUE(interactive::tab_enabled(display, object)) << "an AVM1 clip with a tab index";

      PlayerContext avm1(context);
      Context& cx = avm1.get();
      Environment& env = cx.avm1.environment(version);
      Activation act(cx, ActivationIdentifier::root("[Test]"), version, env.global_scope, cx.avm1.constant_pool(),
                     handle_of(clip), Value());
      const auto script = cx.display.avm1_object(handle_of(clip));
      ASSERT_TRUE(script);
      ASSERT_TRUE(script->set(act, AvmString::new_utf8(cx.mc, "tabEnabled"), Value(AvmString::new_utf8(cx.mc, "0"))));
      EXPECT_EQ(interactive::tab_enabled(display, object), version >= 7) << "SWF " << int(version);
      interactive::store_tab_enabled(display, object, false);
      EXPECT_FALSE(interactive::tab_enabled_effective(display, object)) << "written back as a boolean";
    });
  }
}

// The hand shows over the nearest button-like clip from the clip up, by
// its "useHandCursor" (a false value hides it; undefined leaves it to
// "enabled"); a clip that is no button and has none above shows no hand.
TEST(TabSettings, TheHandCursorFollowsTheNearestButtonLikeClip) {
  kestrune::test::TimelinePlayer player(clip_movie(8, Code()));
  player.step();
  player.with([&](UpdateContext& context) {
    const DisplayObject root = kestrune::test::root_of(context).as_display_object();
    DisplayContext display = display_object::display_context(context);
    const MovieClip button = MovieClip::new_empty(context.mc, root.get().movie);
    const MovieClip inside = MovieClip::new_empty(context.mc, root.get().movie);
    display_object::replace_at_depth(display, root, button.as_display_object(), 1);
    display_object::replace_at_depth(display, button.as_display_object(), inside.as_display_object(), 1);
    EXPECT_FALSE(inside.use_hand_cursor(display)) << "no button-like clip on the way up";
    button.data_mut(context.mc).button_mode = true;
    EXPECT_TRUE(inside.use_hand_cursor(display)) << "undefined useHandCursor: the button is enabled";

    PlayerContext avm1(context);
    Context& cx = avm1.get();
    Environment& env = cx.avm1.environment(8);
    Activation act(cx, ActivationIdentifier::root("[Test]"), 8, env.global_scope, cx.avm1.constant_pool(),
                   handle_of(root), Value());
    const auto script = cx.display.avm1_object(handle_of(button.as_display_object()));
    ASSERT_TRUE(script);
    ASSERT_TRUE(script->set(act, AvmString::new_utf8(cx.mc, "useHandCursor"), Value(0.0)));
    EXPECT_FALSE(inside.use_hand_cursor(display));
    ASSERT_TRUE(script->set(act, AvmString::new_utf8(cx.mc, "useHandCursor"), Value(true)));
    ASSERT_TRUE(script->set(act, AvmString::new_utf8(cx.mc, "enabled"), Value(false)));
    EXPECT_FALSE(inside.use_hand_cursor(display)) << "a disabled button shows no hand";
  });
}

}  // namespace
}  // namespace kestrune::avm1
