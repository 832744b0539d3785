// Copies of display objects: what the CloneSprite action makes on the real
// display list, and what it refuses.
#include <gtest/gtest.h>

#include "clip_actions_fixture.hpp"
#include "core/display_object/clip_drawing.hpp"
#include "core/display_object/movie_clip/clone.hpp"
#include "core/player/wiring/display_hooks.hpp"

namespace kestrune {
namespace {

using test::Actions;
using test::Tags;
using F = swf::ClipEventFlag;

// Builds tiny version 8 movies in memory, plays them, and checks the resulting children, log and
// trace order. The first two tests script the copy as bytecode through clone_player, so they
// differ only in the source, name and depth they pass. The last test bypasses the action and calls
// clone_display_object on a clip that has no library character. Display objects are read inside
// player.with callbacks, while the traces show when each load handler ran relative to the frame's
// script.
constexpr std::uint8_t kCloneSprite = 0x24;

// Frame 1 places sprite 2 as "src" at depth 1 (moved to 40, 60 twips, with an
// onClipEvent(load) trace), then runs CloneSprite(source, name, depth).
test::TimelinePlayer clone_player(std::string_view source, std::string_view name, std::int32_t depth) {
  Tags place;
  // The flag byte announces a character id, a matrix, a name and clip actions. The fields carry no
  // markers of their own, so they must follow in the order the tag defines: depth, id, matrix,
  // name, then the actions.
  place.u8(0x02 | 0x04 | 0x20 | 0x80).u16(1).u16(2).raw(test::translate_matrix(40, 60)).str("src");
  const auto load = Actions().trace("load").done();
  // Clip actions are a reserved word, the union of all event flags, then one record of flags, byte
  // length and code, closed by a zero flag word. The flags are 32 bits wide from movie version 6
  // on, which fits the version 8 set below.
  place.u16(0).u32(F::LOAD).u32(F::LOAD).u32(static_cast<std::uint32_t>(load.size())).raw(load).u32(0);
  Tags tags;
  tags.define_sprite(2, 1, test::sprite_frames(1, false));
  tags.tag(26, place);
  // The action pops the depth first, then the name, then the source, hence this push order. The
  // trace behind it shows whether the script carried on after the copy or the refusal.
  test::do_action(tags, Actions().push(source).push(name).push_int(depth).op(kCloneSprite).trace("cloned").done());
  tags.show_frame().end();
  return test::TimelinePlayer(test::movie_of(tags, {.version = 8}));
}

TEST(CloneTest, CloneSpritePlacesACopyAtTheGivenDepthWithTheSourcesTransformAndHandlers) {
  test::TimelinePlayer player = clone_player("src", "copy", 16384 + 3);
  player.step();
  player.with([](UpdateContext& c) {
    const DisplayObject source = test::child_at(c, 1);
    const auto copy = test::root_of(c).as_display_object().get().children->child_at_depth(16384 + 3);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get().character_id, 2);
    EXPECT_EQ(std::string(copy->get().base.name->as_wstr().to_utf8_lossy().view()), "copy");
    EXPECT_EQ(copy->get().base.matrix.tx.value, 40);
    EXPECT_EQ(copy->get().base.matrix.ty.value, 60);
    const auto& copied = MovieClip::expect(*copy).data();
    const auto& original = MovieClip::expect(source).data();
    ASSERT_EQ(copied.clip_event_handlers.size(), 1u);
    // Equal start offsets show that the copy's handler points at the source's own code bytes.
    EXPECT_EQ(copied.clip_event_handlers[0].action_data.start(), original.clip_event_handlers[0].action_data.start());
    EXPECT_EQ(copied.clip_event_flags, F::LOAD);
    EXPECT_TRUE(copy->get().has_avm1_object);
  });
  // The copy's own Load runs after the code that made it.
  player.step();
  // The first entry is the source's load and the last the copy's. A handler run inside the action
  // would give load, load, cloned instead.
  EXPECT_EQ(player.player.log->traces, (std::vector<std::string>{"load", "cloned", "load"}));
}

TEST(CloneTest, CloneSpriteRefusesWhatItCannotCopy) {
  struct Case {
    std::string_view source;
    std::int32_t depth;
    const char* why;
  };
  // The first two cases pair a good source with a bad depth, the last two a good depth with a bad
  // source, so each refusal has one cause.
  for (const Case& c : {Case{"src", -1, "depth -1 is 4,294,967,295"},
                        Case{"src", static_cast<std::int32_t>(movie_clip::max_script_depth + 1), "past the last depth"},
                        Case{"", 16384, "the root: its parent is the stage"}, Case{"nothing", 16384, "no such clip"}}) {
    test::TimelinePlayer player = clone_player(c.source, "copy", c.depth);
    player.step();
    // Only character 2 at depth 1 remains; a copy would add a second entry.
    EXPECT_EQ(player.dump(), "1:2") << c.why;
    EXPECT_EQ(player.player.log->traces, (std::vector<std::string>{"load", "cloned"})) << c.why;
    EXPECT_TRUE(player.player.log->warnings.empty()) << c.why;
  }
}

TEST(CloneTest, ACopyOfAScriptMadeClipIsANewEmptyClipWithTheSourcesDrawing) {
  test::TimelinePlayer player(test::movie_of(Tags().show_frame().end(), {.version = 8}));
  player.with([](UpdateContext& c) {
    auto display = display_object::display_context(c);
    const DisplayObject root = test::root_of(c).as_display_object();
    const DisplayObject made = MovieClip::new_empty(c.mc, root.get().movie).as_display_object();
    display_object::replace_at_depth(display, root, made, 16384);
    Drawing& drawing = movie_clip::drawing_for_edit(c.mc, made);
    drawing.set_line_style(swf::LineStyle{swf::Twips(40), swf::ColorFill{}, 0, {}});
    drawing.push_command(render::MoveTo{{swf::Twips(0), swf::Twips(0)}});
    drawing.push_command(render::LineTo{{swf::Twips(400), swf::Twips(0)}});
    const auto copy = movie_clip::clone_display_object(display, made, wstr::WString::from_utf8_parts("copy"), 16385,
                                                       std::nullopt);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get().character_id, 0);
    ASSERT_TRUE(movie_clip::drawing(*copy));
    EXPECT_EQ(movie_clip::drawing(*copy)->edge_bounds(), movie_clip::drawing(made)->edge_bounds());
    EXPECT_FALSE(movie_clip::drawing(*copy)->is_empty());
    EXPECT_TRUE(MovieClip::expect(*copy).has_flag(movie_clip_flags::INITIALIZED)) << "its first frame ran";
  });
}

}  // namespace
}  // namespace kestrune
