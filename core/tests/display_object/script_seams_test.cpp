// The steps the display list hands to the script side: placement with a
// context, the construction-complete events and parent fields, text-field
// binding retries and the tabChildren setting.
#include <gtest/gtest.h>

#include "core/display_object/display_object.hpp"
#include "core/display_object/drawing_cell.hpp"
#include "display_fixture.hpp"

namespace kestrune {
namespace {

using test::named;
namespace flags = display_flags;
namespace d = display_object;

// The movie is kept beside the arena because both objects of the placement test are made from it.
struct ScriptSeamsTest : ::testing::Test {
  test::DisplayArena fx;
  std::shared_ptr<const SwfMovie> v11 = test::header_movie(11, false);
};

TEST_F(ScriptSeamsTest, PlacementWithAContextHidesThroughTheVisibilitySetterAndSeeksVideo) {
  std::vector<std::uint16_t> seeks;
  fx.run([&](DisplayContext& ctx) {
    ctx.own_hooks().seek_video = [&](DisplayContext&, DisplayObject, std::uint16_t frame) { seeks.push_back(frame); };
    const auto field = named(ctx, DisplayObjectKind::EditText, v11, "t");
    // Focus is recorded twice, as a flag on the field and as the context's focus. Both are set so
    // that the field counts as focused when it is hidden.
    field.write(ctx.mc).interactive.set(InteractiveData::has_focus, true);
    ctx.focus = field;
    swf::PlaceObject hide;
    hide.is_visible = false;
    d::apply_place_object(ctx, field, hide);
    EXPECT_FALSE(field.get().base.has(flags::visible));
    EXPECT_FALSE(ctx.focus) << "a hidden text field gives up focus";

    const auto video = named(ctx, DisplayObjectKind::Video, v11, "v");
    swf::PlaceObject at;
    at.ratio = 7;
    d::apply_place_object(ctx, video, at);
    d::apply_place_object(ctx.mc, video, at);  // without a context: no seek
  });
  // The same ratio was placed twice, but only the overload that takes the context can reach the
  // hook, so 7 is recorded once.
  EXPECT_EQ(seeks, std::vector<std::uint16_t>{7});
}

TEST_F(ScriptSeamsTest, ConstructionCompleteFiresAddedAndSetsTheParentsField) {
  std::vector<std::string> fields;
  fx.run([&](DisplayContext& ctx) {
    ctx.own_hooks().set_parent_field = [&](DisplayContext&, DisplayObject, DisplayObject child) {
      fields.push_back(std::string(child.get().base.name->as_wstr().to_utf8_lossy().view()));
    };
    const auto root = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "root");
    // The root sits on the stage, so its child is on the stage as well. That is why the child
    // later gets addedToStage and not just added.
    d::replace_at_depth(ctx, ctx.stage, root, 0);
    root.write(ctx.mc).has_avm2_object = true;
    const auto child = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "kid");
    d::replace_at_depth(ctx, root, child, 1);
    child.write(ctx.mc).has_avm2_object = true;
    child.write(ctx.mc).base.set(flags::timeline_placed, true);
    // This first completion already sets the parent's field once, and the events it fires are
    // cleared below. It accounts for the first of the two names in the final check.
    d::on_construction_complete(ctx, child);
    const auto scripted = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "s");
    d::insert_at_index(ctx, root, scripted, 0);
    scripted.write(ctx.mc).base.set(flags::script_placed, true);
    scripted.write(ctx.mc).has_avm2_object = true;
    fx.events.clear();
    d::on_construction_complete(ctx, scripted);
    EXPECT_TRUE(fx.events.empty()) << "a script-placed object had its events when it was added";
    // The marker separates the two checks: whatever follows it in the list was fired by the second
    // completion of the child.
    fx.events.push_back("-");
    d::on_construction_complete(ctx, child);
  });
  EXPECT_EQ(fx.events, (std::vector<std::string>{"-", "added:kid", "addedToStage:kid"}));
  // The child appears once for each of its two completions. The script-placed clip is missing,
  // because it was not placed by the timeline and no parent field is set for it.
  EXPECT_EQ(fields, (std::vector<std::string>{"kid", "kid"}));
}

TEST_F(ScriptSeamsTest, ATimelineChildLeavingClearsTheParentsField) {
  int cleared = 0;
  fx.run([&](DisplayContext& ctx) {
    ctx.own_hooks().clear_parent_field = [&](DisplayContext&, DisplayObject, DisplayObject) { ++cleared; };
    const auto parent = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "p");
    parent.write(ctx.mc).has_avm2_object = true;
    const auto child = named(ctx, DisplayObjectKind::Graphic, fx.avm2_movie, "c");
    d::replace_at_depth(ctx, parent, child, 1);
    child.write(ctx.mc).base.set(flags::timeline_placed, true);
    d::remove_child(ctx, parent, child);
    const auto scripted = named(ctx, DisplayObjectKind::Graphic, fx.avm2_movie, "s");
    d::insert_at_index(ctx, parent, scripted, 0);
    // Both flags are set to show which one wins: an object placed by script leaves the parent's
    // field alone even though it also counts as timeline-placed.
    scripted.write(ctx.mc).base.set(flags::timeline_placed | flags::script_placed, true);
    d::remove_child(ctx, parent, scripted);
  });
  EXPECT_EQ(cleared, 1);
}

TEST_F(ScriptSeamsTest, WaitingTextFieldsAreRetriedAndTheBoundOnesLeave) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "c");
    clip.write(ctx.mc).has_avm1_object = true;
    std::vector<DisplayObject> fields;
    for (const char* name : {"a", "b", "c", "d"})
      fields.push_back(named(ctx, DisplayObjectKind::EditText, fx.avm1_movie, name));
    // The list gets a copy, so the local vector keeps the original order for the comparisons while
    // the context's list is rearranged.
    ctx.unbound_text_fields = fields;
    std::vector<DisplayObject> tried;
    ctx.own_hooks().try_bind_text_field = [&](DisplayContext&, DisplayObject field, DisplayObject) {
      tried.push_back(field);
      // The first and the last field bind. This covers the case where the field moved into a freed
      // place binds too, so the same index has to be tried again before moving on.
      return field == fields[0] || field == fields[3];
    };
    d::bind_text_field_variables(ctx, clip);
    // a binds and d takes its place and binds too; then c takes it, and b is last.
    EXPECT_EQ(tried, (std::vector{fields[0], fields[3], fields[2], fields[1]}));
    // Fields that stay are not kept in their old order: b was ahead of c and is now behind it.
    // Code that reads the list must not depend on the order.
    EXPECT_EQ(ctx.unbound_text_fields, (std::vector{fields[2], fields[1]}));
  });
}

TEST_F(ScriptSeamsTest, TabChildrenIsStoredForAvm2AndAScriptPropertyForAvm1Clips) {
  std::vector<bool> written;
  fx.run([&](DisplayContext& ctx) {
    // The hook answers false while the stage is expected to answer true below, so the two sources
    // can be told apart.
    ctx.own_hooks().avm1_tab_children = [](DisplayContext&, DisplayObject) { return false; };
    ctx.own_hooks().set_avm1_tab_children = [&](DisplayContext&, DisplayObject, bool value) { written.push_back(value); };
    const auto as3 = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "a");
    EXPECT_TRUE(d::tab_children(ctx, as3));
    d::set_tab_children(ctx, as3, false);
    EXPECT_FALSE(d::tab_children(ctx, as3));
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "c");
    EXPECT_FALSE(d::tab_children(ctx, clip)) << "no AVM1 object";
    clip.write(ctx.mc).has_avm1_object = true;
    EXPECT_FALSE(d::tab_children(ctx, clip));
    d::set_tab_children(ctx, clip, true);
    EXPECT_TRUE(d::tab_children(ctx, ctx.stage)) << "an AVM1 stage answers true";
    d::set_tab_children(ctx, ctx.stage, false);
  });
  // Three values were set but one reached the hook. The AVM2 clip stores its own value, and the
  // value for the AVM1 stage is dropped.
  EXPECT_EQ(written, std::vector<bool>{true}) << "the stage keeps nothing";
}

TEST(DrawingCellTest, MadeOnceOnFirstUseAndCopiedDeep) {
  DrawingCell cell;
  EXPECT_EQ(cell.get(), nullptr);
  Drawing& first = new_drawing_cell(cell);
  EXPECT_TRUE(first.is_empty());
  // A second request returns the same drawing, so a reference taken earlier stays good and nothing
  // already drawn is lost.
  EXPECT_EQ(&new_drawing_cell(cell), &first);
  first.set_line_style(swf::LineStyle{});
  // Copying the cell makes a second drawing and does not share the first one. With a shared
  // pointer, drawing into one instance would show in the other.
  const DrawingCell copy(cell);
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_NE(copy.get(), cell.get()) << "an instance draws into its own copy";
}

}  // namespace
}  // namespace kestrune
