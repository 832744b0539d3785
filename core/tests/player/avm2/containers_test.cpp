// The container, sprite and stage natives where a script movie cannot show
// them: drawn shapes under a point, clips stopped through a subtree, AVM1
// content refused, the drag's constraint, the display state against a
// refusing UI backend, a forced frame rate and the allocators' rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/display.hpp"
#include "core/avm2/globals/display_containers.hpp"
#include "core/avm2/globals/stage.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/display_object/clip_drawing.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/graphic.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "player_fixture.hpp"
#include "short_tag_writer.hpp"

namespace kestrune::avm2 {
namespace container_natives_test {
namespace {

namespace containers = globals::flash::display::display_object_container;
namespace sprites = globals::flash::display::sprite;
namespace stage_natives = globals::flash::display::stage;

// Constructs with no arguments. A failure ends the program with the error's text, because the
// callers use the value at once.
Value made(Context& cx, ClassObject cls) {
  const auto object = ClassObject::construct(cx, cls, {});
  if (!object) base::fatal(object.error().debug());
  return *object;
}

// The value must be a display object's script object; the optional is dereferenced unchecked.
DisplayObject display_of(const Value& value) { return *StageObject::display_object_of(value); }

// An empty ActionScript 3 movie of SWF 10 after its first frame.
PlayerHandle as3_player(const std::function<void(PlayerBuilder&)>& configure = {}) {
  // The two empty tags are ShowFrame (1) and End (0), which make a movie of one frame with nothing
  // on it.
  kestrune::test::ShortTagWriter w;
  w.tag(1, {});
  w.tag(0, {});
  PlayerBuilder builder;
  builder.with_movie(kestrune::test::one_frame_as3_movie(w, "file:///empty.swf"));
  // Runs after the movie is set and before the build, so a test can replace a backend or force a
  // setting.
  if (configure) configure(builder);
  PlayerHandle handle = builder.build();
  lock_player_or_die(*handle)->run_frame();
  return handle;
}

template <class F>
void in_player(const PlayerHandle& handle, F&& f) {
  // The temporary lock lives until the end of the statement, so the player stays locked while f
  // runs. f must not lock it again, and cx must not be kept after f returns.
  lock_player_or_die(*handle)->with_context([&](UpdateContext& update) {
    Context cx = player_context(update, update.avm2.stage_domain);
    f(cx, update);
  });
}

// A filled square of `size` pixels at the origin of the drawing.
void fill_square(Drawing& drawing, double size) {
  // A pixel is 20 twips, so a size of 10 draws a square with a side of 200 twips.
  const auto twips = static_cast<std::int32_t>(size * 20);
  drawing.start_fill(swf::FillStyle{swf::ColorFill{}});
  drawing.push_command(render::MoveTo{swf::Point{swf::Twips(0), swf::Twips(0)}});
  drawing.push_command(render::LineTo{swf::Point{swf::Twips(twips), swf::Twips(0)}});
  drawing.push_command(render::LineTo{swf::Point{swf::Twips(twips), swf::Twips(twips)}});
  drawing.push_command(render::LineTo{swf::Point{swf::Twips(0), swf::Twips(twips)}});
  drawing.push_command(render::LineTo{swf::Point{swf::Twips(0), swf::Twips(0)}});
  // Ends the fill once the outline has returned to its starting point.
  drawing.start_fill(std::nullopt);
}

// The shape is a 10 pixel square moved right by x pixels: with x = 50 it covers 50 to 60 across
// and 0 to 10 down.
Value shape_named(Context& cx, std::string_view name, double x) {
  const Value shape = made(cx, cx.avm2.classes().shape);
  const DisplayObject object = display_of(shape);
  fill_square(*graphic::as_drawing(cx.mc, object), 10);
  ::kestrune::display_object::set_name(cx.mc, object, wstr::WString::from_utf8_parts(std::string(name)));
  display_object::set_x(cx.mc, object, swf::Twips(static_cast<std::int32_t>(x * 20)));
  return shape;
}

// The sprite draws nothing itself; a test that needs it to be hit adds a square to its drawing.
Value sprite_named(Context& cx, std::string_view name) {
  const Value sprite = made(cx, cx.avm2.classes().sprite);
  ::kestrune::display_object::set_name(cx.mc, display_of(sprite), wstr::WString::from_utf8_parts(std::string(name)));
  return sprite;
}

// A failed ASSERT leaves just this helper and the calling test carries on, so the checks after it
// may fail as well.
void add(Context& cx, const Value& parent, const Value& child) {
  const Value args[] = {child};
  ASSERT_TRUE(containers::add_child(cx, parent, args).has_value());
}

// Reads the script array through its public "length" and index properties and joins the names with
// commas, so order and content are checked in one comparison. Each item must be a named display
// object; an empty array gives an empty string.
std::string names_of(Context& cx, const Result<Value>& array) {
  EXPECT_TRUE(array.has_value());
  std::string out;
  const Value length = *array->get_public_property(cx.intern("length"), cx);
  for (std::int32_t i = 0; i < length.as_integer(); ++i) {
    const Value item = *array->get_public_property(cx.intern(std::to_string(i)), cx);
    if (!out.empty()) out += ",";
    out += display_of(item).get().base.name->as_wstr().to_utf8_lossy().into_string();
  }
  return out;
}

// Returns the errorID property of the thrown error. If the call succeeded, that is recorded as a
// failure and 0 is returned.
std::int32_t error_id(Context& cx, const Result<Value>& result) {
  EXPECT_FALSE(result.has_value());
  if (result) return 0;
  const Value thrown = result.error().value();
  return thrown.get_public_property(cx.intern("errorID"), cx)->as_integer();
}

TEST(ContainerNatives, ObjectsUnderAPointComeEachBeforeItsChildrenAndNeverTheReceiver) {
  const PlayerHandle handle = as3_player();
  in_player(handle, [](Context& cx, UpdateContext&) {
    const Value holder = sprite_named(cx, "holder");
    // The receiver gets a square of its own under the point, so its absence from the result is a
    // real exclusion and not a miss.
    fill_square(movie_clip::drawing_for_edit(cx.mc, display_of(holder)), 10);
    const Value inner = sprite_named(cx, "inner");
    fill_square(movie_clip::drawing_for_edit(cx.mc, display_of(inner)), 10);
    add(cx, inner, shape_named(cx, "deep", 0));
    add(cx, holder, shape_named(cx, "first", 0));
    add(cx, holder, inner);
    add(cx, holder, shape_named(cx, "away", 50));
    const Value hidden = shape_named(cx, "hidden", 0);
    // The shape lies at the origin like the others, so the cleared visible flag is the one thing
    // that can keep it out of the list.
    display_of(hidden).write(cx.mc).base.set(display_flags::visible, false);
    add(cx, holder, hidden);
    add(cx, holder, shape_named(cx, "last", 0));

    const Value point_args[] = {Value(5.0), Value(5.0)};
    const Value point[] = {*ClassObject::construct(cx, cx.avm2.classes().point, point_args)};
    // The square of "away" starts at x = 50 and misses x = 5. "inner" comes before its child
    // "deep", and "last" follows that whole subtree.
    EXPECT_EQ(names_of(cx, containers::get_objects_under_point(cx, holder, point)), "first,inner,deep,last");
    // x = 55 lies within the 50 to 60 that "away" covers, and beyond the other squares, which end
    // at 10.
    const Value far_args[] = {Value(55.0), Value(5.0)};
    const Value far[] = {*ClassObject::construct(cx, cx.avm2.classes().point, far_args)};
    EXPECT_EQ(names_of(cx, containers::get_objects_under_point(cx, holder, far)), "away");
  });
}

TEST(ContainerNatives, StopAllMovieClipsStopsEveryClipOfTheSubtree) {
  const PlayerHandle handle = as3_player();
  in_player(handle, [](Context& cx, UpdateContext&) {
    const Value outer = made(cx, cx.avm2.classes().movie_clip);
    const Value middle = made(cx, cx.avm2.classes().sprite);
    const Value inner = made(cx, cx.avm2.classes().movie_clip);
    add(cx, outer, middle);
    add(cx, middle, inner);
    const Value sibling = made(cx, cx.avm2.classes().movie_clip);
    // The flag is set by hand on all four, the plain Sprite included, so a cleared flag afterwards
    // can only come from the native.
    for (const Value& clip : {outer, middle, inner, sibling})
      MovieClip::expect(display_of(clip)).set_flag(cx.mc, movie_clip_flags::PLAYING, true);
    ASSERT_TRUE(containers::stop_all_movie_clips(cx, middle, {}).has_value());
    const auto playing = [&](const Value& clip) {
      return MovieClip::expect(display_of(clip)).has_flag(movie_clip_flags::PLAYING);
    };
    EXPECT_FALSE(playing(middle));
    EXPECT_FALSE(playing(inner));
    EXPECT_TRUE(playing(outer)) << "above the receiver";
    EXPECT_TRUE(playing(sibling)) << "outside the receiver";
  });
}

// A clip of a movie without ActionScript 3 cannot move under a root of SWF 10;
// the stage is refused before any other check.
TEST(ContainerNatives, AvmOneContentAndTheStageAreRefusedFirst) {
  const PlayerHandle handle = as3_player();
  in_player(handle, [](Context& cx, UpdateContext& update) {
    // Works on a copy, because clearing the attributes on the root's own movie would change the
    // root as well.
    auto avm1_movie = std::make_shared<SwfMovie>(*update.root_movie);
    avm1_movie->header.file_attributes = swf::FileAttributes(0);
    const MovieClip avm1_clip = MovieClip::new_empty(cx.mc, avm1_movie);
    // add_child takes script objects, so the clip is given a wrapper by hand. The call below
    // stores the link back from the clip to that wrapper.
    const StageObject wrapper =
        StageObject::for_display_object(cx, cx.avm2.classes().movie_clip, avm1_clip.as_display_object());
    DisplayContext ctx = cx.player->display_context();
    display_object::set_avm2_object(ctx, avm1_clip.as_display_object(), Object(wrapper));

    const Value parent = made(cx, cx.avm2.classes().sprite);
    const Value avm1_child[] = {Value(Object(wrapper))};
    EXPECT_EQ(error_id(cx, containers::add_child(cx, parent, avm1_child)), 2180);
    // The refusal comes before any change to the tree, so the clip is still without a parent.
    EXPECT_FALSE(avm1_clip.as_display_object().get().base.parent);
    const Value stage[] = {*Object::from_handle(update.display_stage->get().avm2_object)};
    EXPECT_EQ(error_id(cx, containers::add_child(cx, parent, stage)), 3783);
  });
}

TEST(SpriteNatives, DragBoundsAreOrderedAndOutOfRangeEdgesSaturate) {
  const PlayerHandle handle = as3_player();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    // The inputs are in pixels and the expected edges in twips. In the first case x = 100 with
    // width -50 gives the edges 100 and 50, which are put in order as 1000 and 2000. A NaN edge
    // becomes 0: NaN + 10 in the third case, and -inf + inf in the fourth. In that last case -inf
    // and 1e300 saturate at the ends of the 32-bit range.
    double x, y, width, height;
    std::int32_t x_min, x_max, y_min, y_max;
  } cases[] = {
      {100, 100, -50, -50, 1000, 2000, 1000, 2000},
      {10, 20, 30, 40, 200, 800, 400, 1200},
      {std::nan(""), 0, 10, std::nan(""), 0, 0, 0, 0},
      {-inf, 0, inf, 1e300, -2147483647 - 1, 0, 0, 2147483647},
  };
  in_player(handle, [&](Context& cx, UpdateContext& update) {
    const Value sprite = made(cx, cx.avm2.classes().sprite);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.x);
      const Value rect_args[] = {Value(c.x), Value(c.y), Value(c.width), Value(c.height)};
      // The leading false is the lock-center argument; the rectangle comes second.
      const Value args[] = {Value(false), *ClassObject::construct(cx, cx.avm2.classes().rectangle, rect_args)};
      ASSERT_TRUE(sprites::start_drag(cx, sprite, args).has_value());
      ASSERT_TRUE(update.drag);
      // Every start_drag sets the player's current drag anew, so the constraint is read again in
      // each round.
      const swf::Rectangle& r = update.drag->constraint;
      EXPECT_EQ(r.x_min.value, c.x_min);
      EXPECT_EQ(r.x_max.value, c.x_max);
      EXPECT_EQ(r.y_min.value, c.y_min);
      EXPECT_EQ(r.y_max.value, c.y_max);
    }
    const Value no_bounds[] = {Value(true)};
    ASSERT_TRUE(sprites::start_drag(cx, sprite, no_bounds).has_value());
    // An invalid rectangle stands for a drag without bounds, so the rectangle of the last case
    // must not linger.
    EXPECT_TRUE(is_invalid_rectangle(update.drag->constraint));
    EXPECT_TRUE(update.drag->lock_center);
    // Stopped through a newly made shape that was never dragged: the drag belongs to the player
    // and not to the receiver.
    ASSERT_TRUE(sprites::stop_drag(cx, made(cx, cx.avm2.classes().shape), {}).has_value());
    EXPECT_FALSE(update.drag) << "any receiver ends the drag";
  });
}

// Differs from the null backend in one answer: a change of the fullscreen state is refused.
class RefusingUi final : public NullUiBackend {
public:
  base::Result<void, FullscreenError> set_fullscreen(bool) override {
    return std::unexpected(FullscreenError(FullscreenRefusal::NotAllowed));
  }
};

// Neither display state native is given a real receiver here; both are called with an empty Value.
std::string display_state(Context& cx) {
  return stage_natives::get_display_state(cx, Value(), {})->as_string().as_wstr().to_utf8_lossy().into_string();
}

TEST(StageNatives, FullScreenIsInteractiveWhenTheBackendAgreesAndUnchangedWhenItRefuses) {
  for (const bool refusing : {false, true}) {
    SCOPED_TRACE(refusing);
    const PlayerHandle handle = as3_player([&](PlayerBuilder& b) {
      if (refusing) b.with_ui(std::make_unique<RefusingUi>());
    });
    in_player(handle, [&](Context& cx, UpdateContext&) {
      const Value text[] = {Value(cx.intern("fullScreen"))};
      // The setter reports success even when the backend refuses, so the script sees no error and
      // has to read the state back.
      ASSERT_TRUE(stage_natives::set_display_state(cx, Value(), text).has_value());
      // "fullScreen" is not echoed when it is granted: it reads back as "fullScreenInteractive".
      EXPECT_EQ(display_state(cx), refusing ? "normal" : "fullScreenInteractive");
    });
  }
}

TEST(StageNatives, AForcedFrameRateStays) {
  const PlayerHandle handle = as3_player([](PlayerBuilder& b) { b.with_frame_rate(12); });
  in_player(handle, [](Context& cx, UpdateContext&) {
    const Value rate[] = {Value(50.0)};
    // The setter accepts 50 without an error, but the rate fixed in the builder is still what the
    // getter returns.
    ASSERT_TRUE(stage_natives::set_frame_rate(cx, Value(), rate).has_value());
    EXPECT_EQ(stage_natives::get_frame_rate(cx, Value(), {})->coerce_to_number(cx).value(), 12.0);
  });
}

// A script-made sprite joins the objects outside the display list and lags
// one enter-frame step behind the timeline's clips.
TEST(SpriteAllocator, ANewSpriteIsUnparentedAndSkipsTheNextEnterFrame) {
  const PlayerHandle handle = as3_player();
  in_player(handle, [](Context& cx, UpdateContext& update) {
    const DisplayObject sprite = display_of(made(cx, cx.avm2.classes().sprite));
    EXPECT_FALSE(sprite.get().base.parent);
    EXPECT_TRUE(sprite.get().base.has(display_flags::skip_next_enter_frame));
    EXPECT_TRUE(sprite.get().base.has(display_flags::script_placed));
    bool listed = false;
    // The list holds weak references, so each one is upgraded first and entries whose object is
    // gone are passed over.
    for (const DisplayObjectWeak& weak : *update.display.unparented)
      if (const auto held = weak.upgrade(cx.mc); held && *held == sprite) listed = true;
    EXPECT_TRUE(listed);
  });
}

// What a sprite holds only through its clip (the hit area), its slot (the
// Graphics object) or the player's drag survives a full collection.
TEST(SpriteNatives, TheHitAreaGraphicsAndDragOfASpriteOnStageSurviveACollection) {
  const PlayerHandle handle = as3_player();
  in_player(handle, [](Context& cx, UpdateContext& update) {
    const Value sprite = sprite_named(cx, "held");
    // Being on the stage is what keeps this sprite reachable; the hit area and the Graphics object
    // must then survive through the sprite.
    add(cx, Value(*Object::from_handle(update.display_stage->get().avm2_object)), sprite);
    const Value area[] = {sprite_named(cx, "area")};
    ASSERT_TRUE(sprites::set_hit_area(cx, sprite, area).has_value());
    // The result is dropped on purpose, which leaves the sprite's slot as the holder of the
    // Graphics object.
    ASSERT_TRUE(sprites::get_graphics(cx, sprite, {}).has_value());
    const Value dragged = sprite_named(cx, "dragged");
    // This sprite is not added to any parent, so the drag is what must keep it alive.
    ASSERT_TRUE(sprites::start_drag(cx, dragged, {}).has_value());
  });
  // Runs between two contexts, when the values of the first lambda are gone and cannot be used
  // again. The second lambda finds everything anew from the stage and the drag.
  lock_player_or_die(*handle)->collect_all();
  in_player(handle, [](Context& cx, UpdateContext& update) {
    const RenderList& on_stage = update.display_stage->get().children->render_list();
    // The sprite was added last, so it is at the back of the stage's render list.
    const Value sprite(*Object::from_handle(on_stage.back().get().avm2_object));
    const auto area = sprites::get_hit_area(cx, sprite, {});
    ASSERT_TRUE(area.has_value() && area->is_object());
    EXPECT_EQ(display_of(*area).get().base.name->as_wstr().to_utf8_lossy().into_string(), "area");
    // Two calls must give one and the same object, which shows that the slot still holds a usable
    // Graphics object.
    const auto first = sprites::get_graphics(cx, sprite, {});
    const auto second = sprites::get_graphics(cx, sprite, {});
    ASSERT_TRUE(first.has_value() && second.has_value() && first->is_object());
    EXPECT_EQ(first->as_object(), second->as_object());
    ASSERT_TRUE(update.drag);
    // The drag stores its object as a plain node, so the handle is rebuilt from the node and the
    // kind recorded in it.
    const auto node = update.drag->display_object.cast<DisplayObjectNode>();
    EXPECT_EQ(DisplayObject(node->kind, node).get().base.name->as_wstr().to_utf8_lossy().into_string(), "dragged");
  });
}

// A named timeline child becomes its parent's property and is cleared to
// null when it leaves; a parent that cannot take the property (a sealed
// Sprite) reports the failure as uncaught and the frame goes on.
TEST(ParentFields, ANamedTimelineChildIsItsParentsPropertyUntilItLeaves) {
  const PlayerHandle handle = as3_player();
  in_player(handle, [](Context& cx, UpdateContext&) {
    DisplayContext ctx = cx.player->display_context();
    // Imitates what the timeline does when it places a child. A sprite made by script starts out
    // marked as script-placed, so the two flags are swapped before the parent's field is set.
    const auto placed_in = [&](const Value& parent, std::string_view name) {
      const Value child = sprite_named(cx, name);
      const DisplayObject object = display_of(child);
      display_object::insert_at_index(ctx, display_of(parent), object, 0);
      object.write(cx.mc).base.set(display_flags::script_placed, false);
      object.write(cx.mc).base.set(display_flags::timeline_placed, true);
      display_object::set_on_parent_field(ctx, object);
      return child;
    };
    // A MovieClip is dynamic, so it can take a property of any name.
    const Value dynamic_parent = made(cx, cx.avm2.classes().movie_clip);
    const Value child = placed_in(dynamic_parent, "kid");
    const auto field = dynamic_parent.get_public_property(cx.intern("kid"), cx);
    ASSERT_TRUE(field.has_value() && field->is_object());
    EXPECT_EQ(field->as_object(), child.as_object());
    display_object::remove_child(ctx, display_of(dynamic_parent), display_of(child));
    // The property is still there after the removal; its value is null.
    EXPECT_TRUE(dynamic_parent.get_public_property(cx.intern("kid"), cx)->is_null());

    // A difference is compared, so errors counted earlier do not matter.
    const std::uint32_t before = cx.avm2.uncaught_error_count;
    // A plain Sprite is sealed and has no "kid". The error shows up in the counter, and the helper
    // still returns normally.
    placed_in(made(cx, cx.avm2.classes().sprite), "kid");
    EXPECT_EQ(cx.avm2.uncaught_error_count, before + 1);
  });
}

}  // namespace
}  // namespace container_natives_test
}  // namespace kestrune::avm2
