// A placed text field's set-up on a display list of its own: every field is
// named, and only a field of an AVM1 movie hands its script half to the
// player's hook; without a player there is no hook and no player text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_fixture.hpp"

namespace kestrune {
namespace {

TEST(EditTextHooks, APlacedFieldIsNamedAndOnlyAnAvm1OneReachesTheScriptHook) {
  struct Case {
    const char* label;
    bool avm2_movie;
    bool hook_installed;
    std::size_t expected_calls;
  };
  const Case cases[] = {
      {"AVM1 field in a player", false, true, 1},
      {"AS3 field in a player", true, true, 0},
      {"AVM1 field without a player", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::FieldArena arena;
    const auto movie = c.avm2_movie ? arena.avm2 : arena.avm1;
    arena.with_field(
        test::field_tag(0),
        [&](html::LayoutContext& layout, EditText field) {
          const DisplayObject stage = display_object::make(layout.mc, DisplayObjectKind::Stage, movie);
          DisplayContext ctx(layout.mc, stage);
          std::vector<DisplayObject> handed;
          if (c.hook_installed)
            ctx.own_hooks().construct_avm1_text_field = [&](DisplayContext&, DisplayObject f) { handed.push_back(f); };
          field.construct_avm1_object(ctx);
          const auto& name = field.as_display_object().get().base.name;
          ASSERT_TRUE(name);
          EXPECT_EQ(name->as_wstr().to_utf8_lossy().into_string(), "instance0");
          ASSERT_EQ(handed.size(), c.expected_calls);
          if (!handed.empty()) {
            EXPECT_TRUE(handed[0] == field.as_display_object());
          }
          EXPECT_FALSE(player_text(ctx));
        },
        movie);
  }
}

}  // namespace
}  // namespace kestrune
