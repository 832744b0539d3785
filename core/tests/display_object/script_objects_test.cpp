// Script-object slots, text-field bindings through unload, the narrowed
// handles, and the text field's own position and size rules.
#include <gtest/gtest.h>

#include "core/display_object/display_object.hpp"
#include "display_fixture.hpp"

namespace kestrune {
namespace {

using test::named;
namespace flags = display_flags;
namespace d = display_object;

// The display list never looks into a script object, so any arena record
// stands in for one.
struct StandInRecord final : gc::Object {
  // The record holds no arena handles of its own, so the tracer has nothing to follow from it.
  void trace(gc::Tracer&) const override {}
};

// A fresh record is made on each call, so a test that needs the same object twice has to keep the
// handle, as the first test below does.
Avm2ObjectHandle as3_object(gc::Mutation& mc) { return Avm2ObjectHandle(0, mc.make<StandInRecord>()); }
Avm1ObjectHandle avm1_object(gc::Mutation& mc) { return Avm1ObjectHandle(0, mc.make<StandInRecord>()); }

// GoogleTest builds a new fixture for each test, so each one starts with its own arena, stage and
// event list.
struct ScriptObjectsTest : ::testing::Test {
  test::DisplayArena fx;
};

TEST_F(ScriptObjectsTest, TheAs3ObjectGoesToEachKindsSlot) {
  fx.run([&](DisplayContext& ctx) {
    const auto object = as3_object(ctx.mc);
    d::set_avm2_object(ctx, ctx.stage, object);
    const auto button = named(ctx, DisplayObjectKind::Avm1Button, fx.avm1_movie, "b");
    d::set_avm2_object(ctx, button, object);
    EXPECT_EQ(ctx.stage.get().avm2_object, object) << "the stage keeps its AS3 Stage";
    EXPECT_FALSE(button.get().avm2_object) << "AVM1 buttons keep none";

    const auto field = named(ctx, DisplayObjectKind::EditText, fx.avm2_movie, "t");
    // The field gets an AVM1 object first, so that the AS3 object has something to push out.
    // Without this line the empty check below would hold even if the setter left the other slot
    // alone.
    field.write(ctx.mc).avm1_object = avm1_object(ctx.mc);
    d::set_avm2_object(ctx, field, object);
    EXPECT_EQ(field.get().avm2_object, object);
    EXPECT_FALSE(field.get().avm1_object) << "a text field has one script-object slot";

    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "c");
    d::set_avm2_object(ctx, clip, object);
    // The repeated call is deliberate: the unparented list must hold the clip once however often
    // its object is set, which the size of 1 below checks.
    d::set_avm2_object(ctx, clip, object);
    EXPECT_TRUE(clip.get().has_avm2_object);
    EXPECT_EQ(ctx.unparented->size(), 1u) << "an unparented clip is held outside the list, once";
    const auto shape = named(ctx, DisplayObjectKind::Graphic, fx.avm2_movie, "s");
    d::set_avm2_object(ctx, shape, object);
    EXPECT_EQ(shape.get().avm2_object, object);
    // The shape has no parent either and now has an AS3 object, yet the count stays at 1. Being
    // unparented is not enough to enter the list; the kind matters too.
    EXPECT_EQ(ctx.unparented->size(), 1u);
  });
}

TEST_F(ScriptObjectsTest, BindingsExistOnlyWhereAnAvm1ObjectCanHoldThem) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "c");
    EXPECT_FALSE(d::text_field_bindings(clip)) << "no AVM1 object yet";
    // The button answers with a list although no AVM1 object was set on it, while the clip above
    // needs one first. The graphic below has none at all.
    EXPECT_TRUE(d::text_field_bindings(named(ctx, DisplayObjectKind::Avm1Button, fx.avm1_movie, "b")));
    EXPECT_FALSE(d::text_field_bindings(named(ctx, DisplayObjectKind::Graphic, fx.avm1_movie, "g")));
    clip.write(ctx.mc).avm1_object = avm1_object(ctx.mc);
    const auto read = d::text_field_bindings(clip);
    ASSERT_TRUE(read);
    // The result has two layers: the outer one says whether the object can hold bindings, the
    // inner one is the list. An empty list is therefore a different answer from no list.
    EXPECT_TRUE((*read)->empty());
  });
}

TEST_F(ScriptObjectsTest, UnloadSendsBoundFieldsBackToWaiting) {
  fx.run([&](DisplayContext& ctx) {
    const auto parent = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "p");
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "c");
    d::replace_at_depth(ctx, parent, clip, 1);
    // The AVM1 object has to be set before the loop, because a clip without one has no binding
    // list and the loop dereferences the result unchecked.
    clip.write(ctx.mc).avm1_object = avm1_object(ctx.mc);
    const auto first = named(ctx, DisplayObjectKind::EditText, fx.avm1_movie, "f1");
    const auto second = named(ctx, DisplayObjectKind::EditText, fx.avm1_movie, "f2");
    for (const auto& field : {first, second}) {
      // A binding is stored on both sides, as the field's bound_to and as an entry in the clip's
      // list. The test writes both by hand, so both must be undone by the unload.
      field.write(ctx.mc).bound_to = clip;
      (**d::text_field_bindings_mut(ctx.mc, clip)).push_back({field, wstr::WString::from_utf8_parts("v")});
    }
    // Removing the clip from its parent is what unloads it. The list itself can still be read
    // afterwards, now empty, and the fields move to the waiting list in the order in which they
    // were bound.
    d::remove_child(ctx, parent, clip);
    EXPECT_TRUE((*d::text_field_bindings(clip))->empty());
    EXPECT_EQ(ctx.unbound_text_fields, (std::vector{first, second}));
    EXPECT_FALSE(first.get().bound_to);
  });
}

// The reverse of the test above: here the field goes away and its owner stays, so the owner must
// not keep an entry for an unloaded field.
TEST_F(ScriptObjectsTest, AnUnloadedFieldLeavesItsOwnersListAndTheWaitingList) {
  fx.run([&](DisplayContext& ctx) {
    const auto parent = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "p");
    const auto owner = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "o");
    owner.write(ctx.mc).avm1_object = avm1_object(ctx.mc);
    const auto field = named(ctx, DisplayObjectKind::EditText, fx.avm1_movie, "f");
    field.write(ctx.mc).variable_name = wstr::WString::from_utf8_parts("o.v");
    field.write(ctx.mc).bound_to = owner;
    (**d::text_field_bindings_mut(ctx.mc, owner)).push_back({field, wstr::WString::from_utf8_parts("v")});
    // The field is put on the waiting list although it is already bound, so that one removal has
    // to clear both places.
    ctx.unbound_text_fields.push_back(field);
    d::replace_at_depth(ctx, parent, field, 1);
    d::remove_child(ctx, parent, field);
    EXPECT_TRUE((*d::text_field_bindings(owner))->empty());
    EXPECT_TRUE(ctx.unbound_text_fields.empty());
    EXPECT_TRUE(field.get().base.has(flags::avm1_removed));
  });
}

TEST_F(ScriptObjectsTest, NarrowedHandlesConvertExactlyForTheirKinds) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "c");
    const auto shape = named(ctx, DisplayObjectKind::Graphic, fx.avm1_movie, "s");
    const auto field = named(ctx, DisplayObjectKind::EditText, fx.avm1_movie, "t");
    const auto container = DisplayObjectContainer::from(clip);
    ASSERT_TRUE(container);
    EXPECT_EQ(container->kind(), ContainerKind::MovieClip);
    EXPECT_EQ(container->as_display_object(), clip);
    EXPECT_FALSE(DisplayObjectContainer::from(shape));
    EXPECT_FALSE(DisplayObjectContainer::from(field));
    // The optional is dereferenced without a check, so a failed conversion of a text field would
    // be undefined behaviour here and not a neat test failure. The text field is interactive but,
    // as checked above, not a container.
    EXPECT_EQ(InteractiveObject::from(field)->kind(), InteractiveKind::EditText);
    EXPECT_FALSE(InteractiveObject::from(shape));
    const auto weak = DisplayObjectWeak::downgrade(ctx.mc, clip);
    EXPECT_EQ(weak.kind(), WeakKind::MovieClip);
    EXPECT_EQ(weak.upgrade(ctx.mc), clip);
  });
}

// The DeathTest suffix makes GoogleTest run this suite ahead of the others. The statement must end
// the process and print text that matches the pattern, so the arena is a local of this test and
// not the shared fixture.
TEST(ScriptObjectsDeathTest, OnlyThreeKindsCanBeHeldWeakly) {
  test::DisplayArena fx;
  EXPECT_DEATH(fx.run([&](DisplayContext& ctx) {
    DisplayObjectWeak::downgrade(ctx.mc, named(ctx, DisplayObjectKind::Graphic, fx.avm1_movie, "s"));
  }),
               "Downgrade not yet implemented for Graphic");
}

TEST_F(ScriptObjectsTest, TextFieldPositionFollowsItsBoundsAndScale) {
  fx.run([&](DisplayContext& ctx) {
    const auto field = named(ctx, DisplayObjectKind::EditText, fx.avm1_movie, "t");
    field.write(ctx.mc).own_bounds = {swf::Twips(40), swf::Twips(400), swf::Twips(0), swf::Twips(200)};
    d::set_scale_x(ctx.mc, field, 200.0);
    d::set_x(ctx.mc, field, swf::Twips(1000));
    // The position is that of the visible left edge, not of the matrix origin. The edge lies at 40
    // twips, doubled to 80 by the scale of 200 percent, so tx becomes 1000 - 80 = 920.
    EXPECT_EQ(field.get().base.matrix.tx.value, 920);
    EXPECT_EQ(d::x(field).value, 1000);
    // New text bounds wait until the field is next positioned or measured.
    field.write(ctx.mc).pending_bounds = swf::Rectangle{swf::Twips(100), swf::Twips(300), swf::Twips(0),
                                                        swf::Twips(200)};
    // The new left edge of 100 is already used when reading: 100 * 2 = 200 is added to the
    // unchanged tx of 920. A caller thus sees x move from 1000 to 1120 without having set it.
    EXPECT_EQ(d::x(field).value, 920 + 200);
    d::set_x(ctx.mc, field, swf::Twips(1000));
    // Setting x works from the new edge as well: 1000 - 100 * 2 = 800. By now the pending bounds
    // have been taken over and their slot is empty.
    EXPECT_EQ(field.get().base.matrix.tx.value, 800);
    EXPECT_FALSE(field.get().pending_bounds);
  });
}

TEST_F(ScriptObjectsTest, TextFieldSizeResizesTheBoxAndIgnoresTheScrollRect) {
  int relayouts = 0;
  fx.run([&](DisplayContext& ctx) {
    ctx.own_hooks().relayout_text = [&](DisplayContext&, DisplayObject) { ++relayouts; };
    const auto field = named(ctx, DisplayObjectKind::EditText, fx.avm1_movie, "t");
    field.write(ctx.mc).own_bounds = {swf::Twips(40), swf::Twips(400), swf::Twips(0), swf::Twips(200)};
    field.write(ctx.mc).base.scroll_rect = swf::Rectangle{swf::Twips(0), swf::Twips(20), swf::Twips(0), swf::Twips(20)};
    // Width comes from the box: 400 - 40 = 360 twips, or 18 pixels. The scroll rect is 20 twips
    // wide and would give 1 pixel if it counted.
    EXPECT_DOUBLE_EQ(d::width(field), 18.0);
    d::set_width(ctx, field, 50.0);
    // The left edge stays at 40 and the right one moves: 50 pixels are 1000 twips, so x_max is 40
    // + 1000 = 1040.
    EXPECT_EQ(field.get().own_bounds.x_max.value, 1040);
    EXPECT_DOUBLE_EQ(d::scale_x(ctx.mc, field), 100.0) << "the box grows, the scale stays";
    EXPECT_TRUE(field.get().base.has(flags::transformed_by_script));
  });
  // The size change asks for one new layout through the hook; reading the width and the scale asks
  // for none.
  EXPECT_EQ(relayouts, 1);
}

TEST_F(ScriptObjectsTest, VideoSizeIsCappedAtItsDeclaredSize) {
  fx.run([&](DisplayContext& ctx) {
    const auto video = named(ctx, DisplayObjectKind::Video, fx.avm1_movie, "v");
    video.write(ctx.mc).pixel_width = 1;
    video.write(ctx.mc).pixel_height = 1;
    // Scales are percentages, so this is a factor of 10,000,000 on a video one pixel wide. The
    // width read back stops at 32768, and the height keeps its 1 pixel because only the x scale
    // was set.
    d::set_scale_x(ctx.mc, video, 1e9);
    EXPECT_DOUBLE_EQ(d::width(video), 32768.0);
    EXPECT_DOUBLE_EQ(d::height(video), 1.0);
  });
}

TEST_F(ScriptObjectsTest, ResettingATextLineAtTheOriginInvalidatesNothing) {
  fx.run([&](DisplayContext& ctx) {
    const auto parent = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "p");
    const auto line = named(ctx, DisplayObjectKind::TextLine, fx.avm2_movie, "l");
    d::insert_at_index(ctx, parent, line, 0);
    // The flag is cleared after the insertion, so that whatever the checks below find was caused
    // by the reset alone.
    parent.write(ctx.mc).base.set(flags::cache_invalidated, false);
    d::reset_text_line(ctx.mc, line);
    EXPECT_FALSE(parent.get().base.has(flags::cache_invalidated));
    EXPECT_TRUE(line.get().base.has(flags::transformed_by_script));
    // The matrix is written directly and not through a position setter, which leaves the parent's
    // flag clear until the reset. The second reset then really moves the line, from 5 back to 0,
    // and must mark the parent.
    line.write(ctx.mc).base.matrix.tx = swf::Twips(5);
    d::reset_text_line(ctx.mc, line);
    EXPECT_EQ(line.get().base.matrix.tx.value, 0);
    EXPECT_TRUE(parent.get().base.has(flags::cache_invalidated));
  });
}

}  // namespace
}  // namespace kestrune
