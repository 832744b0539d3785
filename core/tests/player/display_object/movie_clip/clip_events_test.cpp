// AVM1 clips on the real display list: their set-up (names, script objects,
// registered classes, init objects), the order of their clip events against
// the frame's own code, and the handler lists of their PlaceObject records.
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/avm1/script_object.hpp"
#include "core/player/data_loads.hpp"
#include "core/display_object/movie_clip/run_frame.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "clip_actions_fixture.hpp"
#include "timeline_fixture.hpp"

namespace kestrune {
namespace clip_events_test {

using test::Actions;
using test::Tags;
using F = swf::ClipEventFlag;
using test::export_asset;
using test::place_with_handlers;
using test::sprite_frames;

using test::child_at;

// The records are written in the reverse of the expected order, so the traces can come out right
// just when the event kinds decide the order and not the position in the list.
TEST(ClipEventsTest, InitializeThenConstructThenLoadWhateverTheRecordOrder) {
  Tags tags;
  tags.define_sprite(2, 1, sprite_frames(1, false));
  place_with_handlers(tags, 1, 2,
                      {{F::LOAD, Actions().trace("load").done()},
                       {F::CONSTRUCT, Actions().trace("construct").done()},
                       {F::INITIALIZE, Actions().trace("initialize").done()}});
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8}));
  player.step();
  EXPECT_EQ(player.player.log->traces, (std::vector<std::string>{"initialize", "construct", "load"}));
}

// The two DoAction tags enclose the PlaceObject, which makes the position of each handler visible.
// Initialize jumps ahead of code that stands earlier in the frame, load takes the place of the
// PlaceObject in the stream, and enterFrame stays silent on the frame that creates the clip.
TEST(ClipEventsTest, LoadRunsAtThePlaceObjectAmongTheFramesCodeAndEnterFrameOnLaterFrames) {
  Tags tags;
  tags.define_sprite(2, 1, sprite_frames(1, false));
  test::do_action(tags, Actions().trace("before").done());
  place_with_handlers(tags, 1, 2,
                      {{F::LOAD, Actions().trace("load").done()},
                       {F::ENTER_FRAME, Actions().trace("enterFrame").done()},
                       {F::INITIALIZE, Actions().trace("initialize").done()}});
  test::do_action(tags, Actions().trace("after").done());
  tags.show_frame().show_frame().show_frame();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8, .frames = 3}));
  player.step();
  EXPECT_EQ(player.player.log->traces, (std::vector<std::string>{"initialize", "before", "load", "after"}));
  // Frames 2 and 3 hold no code of their own, so these two steps add one enterFrame each and
  // nothing else.
  player.step();
  player.step();
  EXPECT_EQ(player.player.log->traces,
            (std::vector<std::string>{"initialize", "before", "load", "after", "enterFrame", "enterFrame"}));
}

// The trace order alone would not show when the frame was entered, so the clip's position is read
// too: after one step it is on frame 1 with its code run once. The two further steps show that the
// handler has not disturbed normal playback.
TEST(ClipEventsTest, TheLoadHandlerRunsFromTheQueueAfterTheClipsFirstFrameWasEntered) {
  // The frame step only queues the handler, so whatever it does to the
  // timeline comes after the clip's first advance.
  Tags tags;
  tags.define_sprite(2, 3, sprite_frames(3, true));
  place_with_handlers(tags, 1, 2, {{F::LOAD, Actions().trace("load").done()}});
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8}));
  player.step();
  EXPECT_EQ(player.player.log->traces, (std::vector<std::string>{"load", "s1"}));
  EXPECT_EQ(player.with([](UpdateContext& c) { return MovieClip::expect(child_at(c, 1)).current_frame(); }), 1);
  player.step();
  player.step();
  EXPECT_EQ(player.player.log->traces, (std::vector<std::string>{"load", "s1", "s2", "s3"}));
}

// The stop() cannot take back the frame already entered: "s1" still runs, and over three steps the
// clip rests on frame 1 with PLAYING cleared. It does keep "s2" and "s3" from appearing.
TEST(ClipEventsTest, AStopInTheLoadHandlerComesAfterTheClipsFirstAdvance) {
  Tags tags;
  tags.define_sprite(2, 3, sprite_frames(3, true));
  place_with_handlers(tags, 1, 2, {{F::LOAD, Actions().op(0x07).done()}});  // onClipEvent(load) { stop(); }
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8}));
  for (int i = 0; i < 3; ++i) player.step();
  EXPECT_EQ(player.player.log->traces, (std::vector<std::string>{"s1"}));
  EXPECT_EQ(player.with([](UpdateContext& c) { return MovieClip::expect(child_at(c, 1)).current_frame(); }), 1);
  EXPECT_FALSE(player.with(
      [](UpdateContext& c) { return MovieClip::expect(child_at(c, 1)).has_flag(movie_clip_flags::PLAYING); }));
}

// The last argument of the placement is the mask of all events, here LOAD and KEY_PRESS. Each
// record's flags are reduced to it: LOAD | ENTER_FRAME becomes LOAD, and MOUSE_UP becomes 0 but
// keeps its slot. Key code 7 is stored as 0, while 65 passes unchanged.
TEST(ClipEventsTest, HandlerListMasksEventsAndMapsKeyCodes) {
  const std::vector<std::uint8_t> code = Actions().trace("x").done();
  Tags tags;
  tags.define_sprite(2, 1, sprite_frames(1, false));
  place_with_handlers(tags, 1, 2,
                      {{F::LOAD | F::ENTER_FRAME, Actions().trace("load or enterFrame").done()},
                       {F::KEY_PRESS, code, 7},
                       {F::KEY_PRESS, code, 65},
                       {F::MOUSE_UP, code}},
                      F::LOAD | F::KEY_PRESS);
  // The second frame is needed for the mask check: an ENTER_FRAME that had slipped through would
  // trace on the second step.
  tags.show_frame().show_frame();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8, .frames = 2}));
  player.step();
  player.step();
  EXPECT_EQ(player.player.log->traces, std::vector<std::string>{"load or enterFrame"}) << "EnterFrame is masked out";
  player.with([&](UpdateContext& c) {
    const auto& data = MovieClip::expect(child_at(c, 1)).data();
    EXPECT_EQ(data.clip_event_flags, F::LOAD | F::KEY_PRESS);
    ASSERT_EQ(data.clip_event_handlers.size(), 4u) << "an emptied handler stays in the list";
    const std::vector<std::pair<std::uint32_t, std::uint8_t>> expected{
        {F::LOAD, 0}, {F::KEY_PRESS, 0}, {F::KEY_PRESS, 65}, {0, 0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(data.clip_event_handlers[i].events, expected[i].first) << i;
      EXPECT_EQ(data.clip_event_handlers[i].key_code, expected[i].second) << i;
    }
    // The key code is a byte of the record ahead of the actions. If it were left in the slice, the
    // length would be one too large and the key code would be run as an opcode.
    EXPECT_EQ(data.clip_event_handlers[1].action_data.len(), code.size()) << "the bytes after the key code";
  });
}

// The result of the dispatch tells whether some handler took the key: 66 has one, 67 has none. The
// handler for 65 must stay silent although it listens to the same event.
TEST(ClipEventsTest, KeyPressHandlersRunForTheirOwnKeyOnly) {
  Tags tags;
  tags.define_sprite(2, 1, sprite_frames(1, false));
  place_with_handlers(
      tags, 1, 2, {{F::KEY_PRESS, Actions().trace("A").done(), 65}, {F::KEY_PRESS, Actions().trace("B").done(), 66}});
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8}));
  player.step();
  player.with([](UpdateContext& c) {
    auto display = display_object::display_context(c);
    const MovieClip clip = MovieClip::expect(child_at(c, 1));
    EXPECT_TRUE(clip.dispatch_clip_event(display, ClipEvent::key_press(66))) << "a handler took the key";
    EXPECT_FALSE(clip.dispatch_clip_event(display, ClipEvent::key_press(67)));
  });
  // The traces are read after another step, which gives the actions queued by the dispatch their
  // turn to run.
  player.step();
  EXPECT_EQ(player.player.log->traces, std::vector<std::string>{"B"});
}

// PlaceObject2 of sprite 2 named "c" with one handler: the event flags are 16
// bits wide up to SWF 5, 32 from SWF 6.
Tags& place_named_with_handler(Tags& tags, std::uint8_t version, std::uint32_t events,
                               const std::vector<std::uint8_t>& code) {
  // From SWF 6 the fixture can write the record. Below that the tag is put together by hand,
  // because the width of the event flags changes the layout of everything after them.
  if (version >= 6) return place_with_handlers(tags, 1, 2, {{events, code}}, std::nullopt, "c");
  Tags body;
  // The flag byte announces a character, clip actions and a name, so the fields follow as depth 1,
  // character 2 and "c". Then come a reserved word and the mask of all events, 16 bits wide here.
  body.u8(0x02 | 0x80 | 0x20).u16(1).u16(2).str("c").u16(0).u16(static_cast<std::uint16_t>(events));
  // One handler record: its events, the length of its code and the code itself. The closing zero
  // word ends the list and must have the same width as the flags. The cast keeps the low 16 bits,
  // so events above them cannot be passed for SWF 5 and below.
  body.u16(static_cast<std::uint16_t>(events)).u32(static_cast<std::uint32_t>(code.size())).raw(code).u16(0);
  return tags.tag(26, body);
}

// Frame code giving the clip "c" the method `name`, which traces "method".
std::vector<std::uint8_t> define_method(std::string_view name) {
  // SetMember (0x4F) takes the value, the name and the object from the stack, so they are pushed
  // in the opposite order: the clip, the method name, then the function read back from the
  // variable "f".
  return Actions()
      .define_function("f", Actions().trace("method"))
      .push("c")
      .get_variable()
      .push(name)
      .push("f")
      .get_variable()
      .op(0x4F)
      .done();
}

// What one clip event on "c" runs, with a handler of the event and the
// method of `method_name` on the clip.
std::vector<std::string> traces_of_clip_event(std::uint8_t version, ClipEvent event, std::uint32_t flag,
                                              std::string_view method_name, bool focused = false) {
  Tags tags;
  tags.define_sprite(2, 1, sprite_frames(1, false));
  place_named_with_handler(tags, version, flag, Actions().trace("clip action").done());
  test::do_action(tags, define_method(method_name));
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = version}));
  // The first step places "c" and runs the frame code that gives it the method. Dispatching
  // earlier would find neither.
  player.step();
  player.with([&](UpdateContext& c) {
    auto display = display_object::display_context(c);
    const DisplayObject clip = child_at(c, 1);
    // Focus is set up in two places, the flag on the clip and the highlight in the display state,
    // before the event is sent.
    if (focused) {
      clip.write(c.mc).interactive.set(InteractiveData::has_focus, true);
      display.state.highlight = FocusHighlight::Shown;
    }
    MovieClip::expect(clip).dispatch_clip_event(display, event);
  });
  // The second step runs what the event has queued, so the returned list holds the handler and the
  // method in the order they ran.
  player.step();
  return player.player.log->traces;
}

// The same event and movie content give three results by version alone: handler and then method in
// SWF 6, the handler alone in SWF 5, and nothing in SWF 4.
TEST(ClipEventsTest, ReleaseCallsTheMethodFromSwf6AndRunsClipActionsFromSwf5) {
  using Traces = std::vector<std::string>;
  EXPECT_EQ(traces_of_clip_event(6, ClipEventKind::Release, F::RELEASE, "onRelease"), (Traces{"clip action", "method"}));
  EXPECT_EQ(traces_of_clip_event(5, ClipEventKind::Release, F::RELEASE, "onRelease"), (Traces{"clip action"}));
  EXPECT_EQ(traces_of_clip_event(4, ClipEventKind::Release, F::RELEASE, "onRelease"), Traces{});
}

TEST(ClipEventsTest, OnKeyDownIsCalledOnlyOnTheClipHoldingTheFocus) {
  using Traces = std::vector<std::string>;
  // The onClipEvent handler runs without the focus; the focus decides about the method alone,
  // which then follows the handler.
  EXPECT_EQ(traces_of_clip_event(6, ClipEventKind::KeyDown, F::KEY_DOWN, "onKeyDown"), (Traces{"clip action"}));
  EXPECT_EQ(traces_of_clip_event(6, ClipEventKind::KeyDown, F::KEY_DOWN, "onKeyDown", true),
            (Traces{"clip action", "method"}));
}

// Both clips are instances of the same three-frame sprite, so the handler is the one difference
// between them. A press moves the clip at depth 1 to "_down", its frame 3, and leaves the other on
// frame 1.
TEST(ClipEventsTest, PressShowsTheDownFrameOnlyOfAClipWithAMouseHandler) {
  Tags tags;
  Tags frames;
  for (const char* label : {"_up", "_over", "_down"}) frames.frame_label(label).show_frame();
  tags.define_sprite(2, 3, frames.end());
  // The handler's code is empty: having a press handler is enough to make the clip act as a
  // button.
  place_with_handlers(tags, 1, 2, {{F::PRESS, Actions().done()}});
  test::place2(tags, {.depth = 2, .id = 2});
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8}));
  player.step();
  player.with([](UpdateContext& c) {
    auto display = display_object::display_context(c);
    for (const std::int32_t depth : {1, 2}) {
      const MovieClip clip = MovieClip::expect(child_at(c, depth));
      // Puts both clips on frame 1 first, so that a later 3 can come from the press alone. The
      // dispatch returns false in both cases, even where the frame changes.
      clip.seek_frame(display, 1, true);
      EXPECT_FALSE(clip.dispatch_clip_event(display, ClipEventKind::Press));
    }
    EXPECT_EQ(MovieClip::expect(child_at(c, 1)).current_frame(), 3) << "with an onClipEvent(press)";
    EXPECT_EQ(MovieClip::expect(child_at(c, 2)).current_frame(), 1) << "without a mouse handler";
  });
}

// A handler's code is kept as a slice of the movie's data. The bytes here belong to a separate
// vector and have no position in the movie, so the result is an empty slice at 0. The handler
// itself stays in the list with its event.
TEST(ClipEventsTest, HandlerBytesOutsideTheMovieGiveTheEmptySlice) {
  const auto movie = test::movie_of(Tags().show_frame(), {.version = 8});
  const std::vector<std::uint8_t> elsewhere{0x07, 0x00};
  swf::ClipActions actions;
  actions.all_event_flags = swf::ClipEventFlag(F::LOAD);
  actions.records.push_back({swf::ClipEventFlag(F::LOAD), std::nullopt, elsewhere});
  const auto handlers = movie_clip::clip_event_handlers(actions, movie);
  ASSERT_EQ(handlers.size(), 1u);
  EXPECT_TRUE(handlers[0].action_data.empty());
  EXPECT_EQ(handlers[0].action_data.start(), 0u);
  EXPECT_EQ(handlers[0].events, F::LOAD);
}

// A named placement uses up no number. With the counter at n, depth 1 becomes instance n, depth 2
// keeps "named", depth 3 becomes instance n+1, and the counter ends at n+2.
TEST(ClipEventsTest, UnnamedClipsAreNamedFromTheInstanceCounter) {
  Tags tags;
  tags.define_sprite(2, 1, sprite_frames(1, false));
  test::place2(tags, {.depth = 1, .id = 2});
  test::place2(tags, {.depth = 2, .id = 2, .name = "named"});
  test::place2(tags, {.depth = 3, .id = 2});
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8}));
  const auto before = player.with([](UpdateContext& c) { return c.instance_count; });
  player.step();
  player.with([&](UpdateContext& c) {
    const auto name = [&](std::int32_t depth) {
      return std::string(child_at(c, depth).get().base.name->as_wstr().to_utf8_lossy().view());
    };
    EXPECT_EQ(name(1), fmt::format("instance{}", before));
    EXPECT_EQ(name(2), "named");
    EXPECT_EQ(name(3), fmt::format("instance{}", before + 1));
    EXPECT_EQ(c.instance_count, before + 2);
  });
}

// The list runs from the newest clip to the oldest: the child, which joined during the step, is at
// the front, and the root is at the back.
TEST(ClipEventsTest, EveryTimelineClipGetsAScriptObjectAndJoinsTheHeadOfTheExecutionList) {
  Tags tags;
  tags.define_sprite(2, 1, sprite_frames(1, false));
  test::place2(tags, {.depth = 1, .id = 2});
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8}));
  player.step();
  player.with([](UpdateContext& c) {
    const DisplayObject child = child_at(c, 1);
    EXPECT_TRUE(child.get().has_avm1_object);
    ASSERT_FALSE(c.display.avm1_execution_list.empty());
    EXPECT_EQ(c.display.avm1_execution_list.front(), child) << "the newer clip steps first";
    EXPECT_EQ(c.display.avm1_execution_list.back(), test::root_of(c).as_display_object());
  });
}

// The player's own movie is AVM1 and the clip's movie is AS3, so it is the clip's movie that
// decides. The clip takes a name and one number of the counter, but gets no AVM1 object and no
// place in the execution list.
TEST(ClipEventsTest, AClipOfAnAvm2MovieIsOnlyNamed) {
  test::TimelinePlayer player(test::movie_of(Tags().show_frame().end(), {.version = 10}));
  player.with([](UpdateContext& c) {
    auto display = display_object::display_context(c);
    const auto as3 = test::movie_of(Tags().show_frame(), {.version = 10, .as3 = true});
    const MovieClip clip = MovieClip::new_empty(c.mc, as3);
    const auto listed = c.display.avm1_execution_list.size();
    const auto counter = c.instance_count;
    display_object::post_instantiation(display, clip.as_display_object(), std::nullopt, Instantiator::Avm2, false);
    EXPECT_TRUE(clip.as_display_object().get().base.name.has_value());
    EXPECT_EQ(c.instance_count, counter + 1);
    EXPECT_EQ(c.display.avm1_execution_list.size(), listed);
    EXPECT_FALSE(clip.as_display_object().get().has_avm1_object);
  });
}

TEST(ClipEventsTest, AClipTakesTheMouseForItsButtonHandlersOrButtonMethods) {
  Tags tags;
  tags.define_sprite(2, 1, sprite_frames(1, false));
  test::place2(tags, {.depth = 1, .id = 2});
  place_with_handlers(tags, 2, 2, {{F::PRESS, Actions().done()}});
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8}));
  player.step();
  player.with([](UpdateContext& c) {
    auto display = display_object::display_context(c);
    const MovieClip plain = MovieClip::expect(child_at(c, 1));
    const MovieClip root = test::root_of(c);
    EXPECT_TRUE(MovieClip::expect(child_at(c, 2)).has_avm1_mouse_handlers(display)) << "an onClipEvent(press)";
    EXPECT_FALSE(plain.has_avm1_mouse_handlers(display));
    // The same property goes on a child clip and on the root, so their different answers below
    // come from the root's position and not from the property. Its value is plain true: the name
    // being present counts, not whether it can be called.
    for (const MovieClip clip : {plain, root}) {
      avm1::Object::from_handle(*clip.as_display_object().get().avm1_object)
          .define_value(c.mc, AvmString::new_utf8(c.mc, "onRollOver"), avm1::Value(true), avm1::Attribute::None);
    }
    EXPECT_TRUE(plain.has_avm1_mouse_handlers(display)) << "a button method on its object";
    EXPECT_FALSE(root.has_avm1_mouse_handlers(display)) << "a clip on the stage is no button";
  });
}

TEST(ClipEventsTest, AChildNamedLikeAButtonMethodMakesItsClipTakeTheMouse) {
  // A child is found by name as its clip's property is, so a child named
  // "onPress" is the clip's onPress whether or not any object has such a
  // method.
  Tags tags;
  tags.define_sprite(2, 1, sprite_frames(1, false));
  Tags holder;
  test::place2(holder, {.depth = 1, .id = 2, .name = "onPress"});
  holder.show_frame().end();
  tags.define_sprite(3, 1, holder);
  Tags other;
  // The second holder differs from the first by one letter in its child's name. It shows that the
  // name has to match in full and that having a child is not enough.
  test::place2(other, {.depth = 1, .id = 2, .name = "onPres"});
  other.show_frame().end();
  tags.define_sprite(4, 1, other);
  test::place2(tags, {.depth = 1, .id = 3});
  test::place2(tags, {.depth = 2, .id = 4});
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8}));
  player.step();
  player.with([](UpdateContext& c) {
    auto display = display_object::display_context(c);
    EXPECT_TRUE(MovieClip::expect(child_at(c, 1)).has_avm1_mouse_handlers(display)) << "a child named onPress";
    EXPECT_FALSE(MovieClip::expect(child_at(c, 2)).has_avm1_mouse_handlers(display)) << "a child named onPres";
  });
}

// Frame 1 registers `registered` for the class Foo, whose constructor traces;
// frame 2 places the sprite exported as "foo".
std::vector<std::string> traces_of_registered_placement(std::uint8_t version, std::string_view registered) {
  Tags tags;
  tags.define_sprite(2, 1, sprite_frames(1, false));
  export_asset(tags, 2, "foo");
  // The class is registered in frame 1 and the clip placed in frame 2, because the registration
  // must already exist when the clip is created.
  test::do_action(
      tags, Actions().define_function("Foo", Actions().trace("constructed")).register_class(registered, "Foo").done());
  tags.show_frame();
  // The construct handler runs whether or not the class is found, so a failed lookup shows up as
  // this single trace and not as an empty list.
  place_with_handlers(tags, 1, 2, {{F::CONSTRUCT, Actions().trace("construct event").done()}});
  tags.show_frame();
  test::TimelinePlayer player(test::movie_of(tags, {.version = version, .frames = 2}));
  player.step();
  player.step();
  return player.player.log->traces;
}

// onData is queued before the data handlers, so a script that takes over
// the delivery sees the pairs first and the handlers still run.
TEST(ClipEventsTest, LoadedVariablesAreSetThenOnDataRunsThenTheDataHandlers) {
  Tags tags;
  tags.define_sprite(2, 1, sprite_frames(1, false));
  // The handler traces its own mark and then the variable "a". Run on the clip, it finds the value
  // that the delivery has stored there.
  Actions handler;
  handler.trace("data event").push("a").get_variable().op(0x26);
  place_with_handlers(tags, 1, 2, {{F::DATA, handler.done()}}, std::nullopt, "c");
  // c.onData = function () { trace("onData"); trace(this.a); }
  test::do_action(tags, Actions().push("c").get_variable().push("onData")
                            .define_function("", Actions().trace("onData").push("this").get_variable().push("a")
                                                     .get_member().op(0x26))
                            .op(0x4F).done());
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8}));
  player.step();
  player.with([](UpdateContext& c) {
    const DisplayObject clip = child_at(c, 1);
    const auto target = avm1::Object::from_handle(*clip.get().avm1_object);
    // One form pair, which sets the variable "a" on the clip to "loaded".
    const std::string body = "a=loaded";
    EXPECT_TRUE(data_loads::deliver_form(c, target, std::nullopt,
                                         std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size())));
  });
  // The delivery has stored the pair by now; this step runs onData and then the data handler. Each
  // traces its mark and the value, so "loaded" appearing twice shows that both saw the variable
  // set.
  player.step();
  EXPECT_EQ(player.player.log->traces,
            (std::vector<std::string>{"onData", "loaded", "data event", "loaded"}));
}

// The sprite is exported as "foo" and the class registered under either spelling. SWF 6 matches
// "Foo" too, while SWF 7 does not, which leaves the construct event alone. Where the class is
// found, that event comes before its constructor.
TEST(ClipEventsTest, ARegisteredClassConstructsTheTimelineClipByTheVersionsCaseRule) {
  const std::vector<std::string> constructed{"construct event", "constructed"};
  EXPECT_EQ(traces_of_registered_placement(6, "foo"), constructed);
  EXPECT_EQ(traces_of_registered_placement(6, "Foo"), constructed) << "SWF 6 ignores case";
  EXPECT_EQ(traces_of_registered_placement(7, "foo"), constructed);
  EXPECT_EQ(traces_of_registered_placement(7, "Foo"), std::vector<std::string>{"construct event"});
}

// The own enumerable names of an object, newest first.
std::vector<std::string> own_names(avm1::Object object) {
  std::vector<std::string> names;
  for (const auto& [name, value] : avm1::enumerable_stored_pairs(object.cell().borrow()->properties))
    names.emplace_back(name.as_wstr().to_utf8_lossy().view());
  return names;
}

// A script-made instance of the sprite exported as "foo" with an init object
// whose properties were set a, b, c; `registered` registers the class first.
struct ScriptMade {
  std::vector<std::string> clip_names;  // newest first
  std::vector<std::string> traces;
};
// Does by hand what a script's attach does: makes the sprite from its export name, puts it on the
// root, fills an init object and finishes the set-up with it. The result holds the clip's stored
// names and what the constructor traced.
ScriptMade script_made_with_init_object(bool registered) {
  Tags tags;
  tags.define_sprite(2, 1, sprite_frames(1, false));
  export_asset(tags, 2, "foo");
  // The constructor sees every property of the init object.
  Actions body;
  // The constructor traces this.a, which gives "a" just when the init object has been copied
  // before the constructor runs.
  body.push("this").get_variable().push("a").get_member().op(0x26);
  Actions frame;
  frame.define_function("Foo", body);
  // Foo is defined in both cases, so the registration is the one thing that differs between the
  // two callers.
  if (registered) frame.register_class("foo", "Foo");
  test::do_action(tags, frame.done());
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8}));
  player.step();
  ScriptMade out;
  player.with([&](UpdateContext& c) {
    auto display = display_object::display_context(c);
    const auto made = c.library.library_for_movie(test::root_of(c).movie())
                          ->instantiate_by_export_name(c.mc, wstr::WStr::from_latin1("foo"));
    // A failed ASSERT leaves the lambda and not the enclosing function, so the caller then
    // compares a result without clip names and fails there as well.
    ASSERT_TRUE(made);
    display_object::replace_at_depth(display, test::root_of(c).as_display_object(), *made, 16384);
    std::optional<avm1::Object> init;
    {
      // The script context is confined to this block and ends before the set-up below works with
      // the same update context. The init object is declared outside because it has to outlive the
      // block.
      avm1::PlayerContext player_context(c);
      avm1::Context& cx = player_context.get();
      init = avm1::Object::make(cx.strings, std::nullopt);
      for (const char* key : {"a", "b", "c"})
        init->define_value(c.mc, AvmString::new_utf8(c.mc, key), avm1::Value(AvmString::new_utf8(c.mc, key)),
                           avm1::Attribute::None);
    }
    display_object::post_instantiation(display, *made, init, Instantiator::Avm1, true);
    ASSERT_TRUE(made->get().avm1_object);
    // The clip's object may carry other enumerable names. Keeping names of one character leaves
    // the init keys a, b and c in their stored order.
    for (const auto& name : own_names(avm1::Object::from_handle(*made->get().avm1_object)))
      if (name.size() == 1) out.clip_names.push_back(name);
  });
  // The constructor's trace is read after a further step, once the actions queued by the set-up
  // have had their turn.
  player.step();
  out.traces = player.player.log->traces;
  return out;
}

TEST(ClipEventsTest, AnInitObjectIsCopiedInReverseForARegisteredClassBeforeItsConstructorRuns) {
  const ScriptMade made = script_made_with_init_object(true);
  // get_keys lists c, b, a: copied in reverse, the clip stores a, b, c.
  EXPECT_EQ(made.clip_names, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(made.traces, std::vector<std::string>{"a"}) << "the constructor ran once, with the properties set";
}

// The keys of the init object are listed newest first, as c, b, a, and copied in that order. So
// "a" is stored last on the clip and a newest-first listing gives a, b, c. No class is attached,
// hence no trace.
TEST(ClipEventsTest, AnInitObjectIsCopiedInOrderWithoutARegisteredClass) {
  const ScriptMade made = script_made_with_init_object(false);
  EXPECT_EQ(made.clip_names, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(made.traces.empty());
}

// Sprite 2 places itself at depths 1 .. `copies`; the root places it once.
std::shared_ptr<const SwfMovie> self_placing_movie(std::uint16_t copies) {
  // Each instance of sprite 2 creates `copies` more of itself while it is being placed. One copy
  // gives a chain with one clip per level; two give a tree that doubles at each level, 1, 2, 4, 8
  // and so on.
  Tags sprite;
  for (std::uint16_t depth = 1; depth <= copies; ++depth) test::place2(sprite, {.depth = depth, .id = 2});
  sprite.show_frame().end();
  Tags tags;
  tags.define_sprite(2, 1, sprite);
  test::place2(tags, {.depth = 1, .id = 2});
  tags.show_frame().end();
  return test::movie_of(tags, {.version = 8});
}

// The count includes the root, which is on the execution list along with the sprites.
std::size_t listed_clips(test::TimelinePlayer& player) {
  return player.with([](UpdateContext& c) { return c.display.avm1_execution_list.size(); });
}

TEST(ClipEventsTest, ASelfPlacingSpriteEndsAtTheNestingLimitWithAnError) {
  // The capture has to exist before the step, because the error is logged while the clips are
  // being placed.
  base::log::Capture capture("error");
  // With two copies the number of clips doubles per level, so a limit on depth alone would come
  // far too late. The limit on clips placed within one placement is what ends it.
  test::TimelinePlayer player(self_placing_movie(2));
  player.step();
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::movie_clip", base::log::Level::Error,
                               "placed in one placement"));
  const std::size_t clips = listed_clips(player);
  // An upper bound and not an exact count; the step after it checks that the number then stays the
  // same.
  EXPECT_LE(clips, movie_clip::max_nested_placements + 2);
  // Later frames place nothing new: every depth is taken or refused again.
  player.step();
  EXPECT_EQ(listed_clips(player), clips);
}

TEST(ClipEventsTest, ASpriteThatPlacesItselfOnceStopsAtTheTimelineNestingLimit) {
  base::log::Capture capture("error");
  // A single copy makes a chain that grows by one clip per level, so here the limit on nested
  // timelines is the one that ends it, with its own message.
  test::TimelinePlayer player(self_placing_movie(1));
  player.step();
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::movie_clip", base::log::Level::Error,
                               "timelines nested deeper than 256 levels"));
  // The count is exact because a chain has one clip per level and the root is the first of them: a
  // limit of 256 means the root and 255 sprites.
  EXPECT_EQ(listed_clips(player), movie_clip::max_timeline_nesting) << "the root on the stage, then one clip per level";
}

}  // namespace
}  // namespace kestrune
