// AS3 buttons in assembled movies: the states their records build, the
// state switches and sounds of the clip events, bounds and the enabled flag.
#include <gtest/gtest.h>

#include "assembled_player.hpp"
#include "core/display_object/avm2_button.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune {
namespace {

using test::AssembledPlayer;
using test::RecordingSounds;
using test::SoundEvents;
using test::slot_of;

// Button 10 at (10, 10) of an AS3 movie: the red square up, the blue one
// over, the green one 5 px right down, a hit square three times as large,
// with the sounds 20 to 23 and `sounds` as its DefineButtonSound line.
AssembledPlayer button_player(std::string_view sounds, std::shared_ptr<SoundEvents> log) {
  // Drives AS3 buttons in small assembled movies, partly by calling Avm2Button directly and partly
  // by moving the mouse through the player. button_player builds the shared movie, and the squares
  // and the sound line fill its two format slots in that order. A test first steps the player, so
  // that the frame places the button, and then looks it up by its name. The sound backend writes
  // into the log that the test also holds, so sounds can be compared after each event. State
  // objects are read inside p.with, and state changes go through p.on_display.
  return AssembledPlayer(test::assemble(fmt::format(R"(movie version=10 width=200 height=200
fileattributes as3
{}
sound 20
sound 21
sound 22
sound 23
button 10
  record 1 states=up depth=1
  record 2 states=over depth=1
  record 3 states=down depth=1 x=5
  record 3 states=hit depth=1 scale=3
{}
place 10 depth=1 name="b" x=10 y=10
showframe
)",
                                                    test::kSquares, sounds)),
                         [&](PlayerBuilder& b) { b.with_audio(std::make_unique<RecordingSounds>(log)); });
}

Avm2Button button_in(AssembledPlayer& p) { return Avm2Button::expect(p.child("b")); }

TEST(Avm2Button, ASingleRecordIsItsStateAndOnlyTheShownStateHasAParent) {
  auto log = std::make_shared<SoundEvents>();
  AssembledPlayer p = button_player("", log);
  p.step();
  // Held across the collection that follows, so the checks below also show that the state objects
  // are still reachable afterwards.
  const Avm2Button b = button_in(p);
  // The states off the display list live through the button alone.
  p.player.lock()->collect_all();
  p.with([&](UpdateContext&) {
    const DisplayObject self = b.as_display_object();
    const auto up = b.state_object(Avm2ButtonSlot::Up);
    // A failed ASSERT returns from this lambda only, which is enough here because nothing in the
    // test follows it.
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, DisplayObjectKind::Graphic) << "one record: the shape itself, no holder clip";
    EXPECT_EQ(up->get().character_id, 1);
    EXPECT_TRUE(up->get().base.parent == self);
    // These three states exist and can be fetched, yet have no parent while Up is shown; a parent
    // here would mean that more than one state counts as being on the display list.
    for (const Avm2ButtonSlot slot : {Avm2ButtonSlot::Over, Avm2ButtonSlot::Down, Avm2ButtonSlot::HitTest}) {
      const auto state = b.state_object(slot);
      ASSERT_TRUE(state);
      EXPECT_FALSE(state->get().base.parent) << static_cast<int>(slot);
    }
  });
}

TEST(Avm2Button, BoundsComeFromTheShownStateAloneNeverFromTheHitState) {
  auto log = std::make_shared<SoundEvents>();
  AssembledPlayer p = button_player("", log);
  p.step();
  const Avm2Button b = button_in(p);
  struct Case {
    ButtonState state;
    std::int32_t x_min;  // twips, in the button's own space
  };
  // Down stands between the two others so that its offset must appear and then vanish: 5 px * 20 =
  // 100 twips, then back to 0 for Over.
  for (const Case c : {Case{ButtonState::Up, 0}, Case{ButtonState::Down, 100}, Case{ButtonState::Over, 0}}) {
    p.on_display([&](DisplayContext& ctx) {
      b.set_state(ctx, c.state);
      // With the identity matrix the button's own place at (10, 10) stays out of the result, which
      // is why Up starts at 0 and not at 200 twips.
      const swf::Rectangle bounds =
          display_object::bounds_with_transform(b.as_display_object(), render::Matrix::identity(), BoundsMode::Engine);
      EXPECT_EQ(bounds.x_min.value, c.x_min) << static_cast<int>(c.state);
      // 40 px * 20 = 800 twips. If the hit square were counted, its scale of 3 would make the
      // width 2400.
      EXPECT_EQ(bounds.x_max.value - bounds.x_min.value, 800) << "one 40-px square, the hit square left out";
      EXPECT_TRUE(b.button().current_state()->get().base.parent == b.as_display_object());
    });
  }
}

TEST(Avm2Button, EachClipEventLeadsToItsStateWithItsSound) {
  auto log = std::make_shared<SoundEvents>();
  // Each of the four transitions has a different sound, so a wrong choice shows up in the log as
  // the wrong slot.
  AssembledPlayer p = button_player("buttonsound 10 overtoup=20 uptoover=21 overtodown=22 downtoover=23", log);
  p.step();
  const Avm2Button b = button_in(p);
  const std::string over_to_up = "start " + slot_of(p, 20), up_to_over = "start " + slot_of(p, 21),
                    over_to_down = "start " + slot_of(p, 22), down_to_over = "start " + slot_of(p, 23);
  struct Case {
    ClipEventKind event;
    ButtonState before;
    ButtonState after;
    bool handled;
    std::string sound;
  };
  // The sound goes with the event, not with a change of state: RollOver from Over stays in Over
  // and still starts the up-to-over sound, while DragOut and DragOver switch the state in silence.
  // KeyUp and MouseMove are left unhandled and change nothing.
  const Case cases[] = {
      {ClipEventKind::RollOver, ButtonState::Up, ButtonState::Over, true, up_to_over},
      {ClipEventKind::RollOver, ButtonState::Over, ButtonState::Over, true, up_to_over},
      {ClipEventKind::Press, ButtonState::Over, ButtonState::Down, true, over_to_down},
      {ClipEventKind::MouseUpInside, ButtonState::Down, ButtonState::Up, true, over_to_up},
      {ClipEventKind::Release, ButtonState::Down, ButtonState::Over, true, down_to_over},
      {ClipEventKind::RollOut, ButtonState::Over, ButtonState::Up, true, over_to_up},
      {ClipEventKind::ReleaseOutside, ButtonState::Down, ButtonState::Up, true, over_to_up},
      {ClipEventKind::DragOut, ButtonState::Down, ButtonState::Over, true, ""},
      {ClipEventKind::DragOver, ButtonState::Over, ButtonState::Down, true, ""},
      {ClipEventKind::KeyUp, ButtonState::Down, ButtonState::Down, false, ""},
      {ClipEventKind::MouseMove, ButtonState::Over, ButtonState::Over, false, ""},
  };
  for (const Case& c : cases) {
    // The log is shared by all rows. It is emptied before set_state, so a sound started by that
    // preparing call would fail the row as well.
    log->events.clear();
    const bool handled = p.on_display([&](DisplayContext& ctx) {
      b.set_state(ctx, c.before);
      // A switch marks the button's cached bitmap stale; staying put does not.
      b.as_display_object().write(ctx.mc).base.set(display_flags::cache_invalidated, false);
      // The flag was cleared after set_state prepared the row, so whatever is set when it is read
      // again below comes from this event alone.
      return b.handle_clip_event(ctx, c.event);
    });
    const auto label = std::string(clip_event_info(c.event).name) + " from " + std::to_string(int(c.before));
    EXPECT_EQ(handled, c.handled) << label;
    EXPECT_EQ(b.state(), c.after) << label;
    EXPECT_EQ(log->events, c.sound.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sound}) << label;
    const bool invalidated = p.with(
        [&](UpdateContext&) { return b.as_display_object().get().base.has(display_flags::cache_invalidated); });
    // RollOver from Over expects false here although it is handled and heard, because the shown
    // state stays the same.
    EXPECT_EQ(invalidated, c.before != c.after) << label;
  }
}

TEST(Avm2Button, TheMouseDrivesItThroughItsStates) {
  auto log = std::make_shared<SoundEvents>();
  // The down-to-over and over-to-up sounds are left out on purpose for the log check: four state
  // changes follow, but just two of them have a sound to start.
  AssembledPlayer p = button_player("buttonsound 10 uptoover=21 overtodown=22", log);
  p.step();
  const DisplayObject b = p.child("b");
  // The squares cover 10 to 50 px on both axes, so (30, 30) is inside the shown state and inside
  // the hit square.
  p.mouse(30, 30);
  EXPECT_EQ(p.state(b), ButtonState::Over);
  p.press(30, 30);
  EXPECT_EQ(p.state(b), ButtonState::Down);
  p.release(30, 30);
  EXPECT_EQ(p.state(b), ButtonState::Over);
  // The hit square spans 3 * 40 = 120 px from 10, so it ends at 130 px; 190 is clear of it and
  // rolls the mouse out.
  p.mouse(190, 190);
  EXPECT_EQ(p.state(b), ButtonState::Up);
  EXPECT_EQ(log->events, (std::vector<std::string>{"start " + slot_of(p, 21), "start " + slot_of(p, 22)}));
}

TEST(Avm2Button, DisablingShowsTheUpStateAndStopsTheMouse) {
  auto log = std::make_shared<SoundEvents>();
  AssembledPlayer p = button_player("", log);
  p.step();
  const Avm2Button b = button_in(p);
  p.on_display([&](DisplayContext& ctx) {
    // Over is set first so that disabling has a state to leave; starting from Up, the check below
    // would pass without any switch.
    b.set_state(ctx, ButtonState::Over);
    b.set_enabled(ctx, false);
  });
  EXPECT_EQ(b.state(), ButtonState::Up);
  p.with([&](UpdateContext&) {
    EXPECT_TRUE(b.state_object(Avm2ButtonSlot::Up)->get().base.parent == b.as_display_object());
    EXPECT_FALSE(b.state_object(Avm2ButtonSlot::Over)->get().base.parent);
  });
  // The same point takes the enabled button to Over in the mouse test, so staying in Up is due to
  // the flag.
  p.mouse(30, 30);
  EXPECT_EQ(b.state(), ButtonState::Up) << "a disabled button takes no roll-over";
}

TEST(Avm2Button, SeveralRecordsOrNoneMakeAHolderClip) {
  AssembledPlayer p(test::assemble(fmt::format(R"(movie version=10 width=200 height=200
fileattributes as3
{}
button 10
  record 1 states=up depth=1
  record 2 states=up depth=2 x=50
place 10 depth=1 name="b"
showframe
)",
                                               test::kSquares)));
  p.step();
  // This movie gives Up two records and the other states none, which covers both ways to get a
  // holder clip.
  const Avm2Button b = button_in(p);
  p.player.lock()->collect_all();
  p.with([&](UpdateContext&) {
    const auto up = b.state_object(Avm2ButtonSlot::Up);
    ASSERT_TRUE(up && MovieClip::from(*up));
    EXPECT_EQ(up->get().children->num_children(), 2u);
    // The squares belong to the holder clip and not to the button, so the parent chain has one
    // more link than with a single record.
    EXPECT_TRUE(up->get().children->child_at_depth(2)->get().base.parent == *up);
    const auto over = b.state_object(Avm2ButtonSlot::Over);
    ASSERT_TRUE(over && MovieClip::from(*over));
    EXPECT_EQ(over->get().children->num_children(), 0u) << "no record: an empty holder";
    const swf::Rectangle bounds =
        display_object::bounds_with_transform(b.as_display_object(), render::Matrix::identity(), BoundsMode::Engine);
    // The second square starts at 50 px and is 40 px wide, so the right edge is 90 px, or 1800
    // twips. The button is placed without an offset.
    EXPECT_EQ(bounds.x_max.value, (50 + 40) * 20) << "the holder's two squares";
  });
}

}  // namespace
}  // namespace kestrune
