// The display list keeps an AVM1 clip's tabChildren setting as a property of
// the clip's script object: written as a script would, read as a switch.
#include <gtest/gtest.h>

#include "clip_movie.hpp"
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

}  // namespace
}  // namespace kestrune::avm1
