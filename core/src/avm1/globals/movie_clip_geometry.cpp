// MovieClip's geometry members: bounds in another clip's space, points
// between the clip's space and the stage's, hit tests, and the mouse drag.
// Coordinates cross the script boundary in pixels and are held in twips.
#include <cmath>

#include "base/log.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/script_object.hpp"
#include "core/runtime/geometry_numbers.hpp"
#include "movie_clip_access.hpp"
#include "render/matrix.hpp"

namespace kestrune::avm1::globals::movie_clip {

namespace {

constexpr std::string_view kGeometryLog = "kestrune_core::avm1::globals::movie_clip";

using args::at;
using kestrune::geometry::pixels_to_twips;
using kestrune::geometry::twips_to_pixels;

// What empty bounds read in another clip's space once SWF 8 content has
// asked for bounds.
constexpr std::int32_t kNewInvalidTwips = 1 << 27;

// Goes through an ordinary `set`, so the write can fail; callers pass that failure on and skip
// their remaining writes.
Result<void> write_number(Activation& activation, Object object, std::string_view name, double value) {
  return object.set(activation, AvmString::new_static(activation.mc(), name), Value(value));
}

// The root of the clip's movie, ignoring _lockroot.
DisplayObject root_no_lock(DisplayObject object) {
  // Climbs until no AVM1 parent is left, so a clip without a parent is its own root.
  DisplayObject current = object;
  while (const auto parent = display_object::avm1_parent(current)) current = *parent;
  return current;
}

// Asks about the player's root movie, not the movie whose code is running; with no root movie
// loaded the answer is false.
bool root_movie_is_swf8(Activation& activation) {
  const SwfMovie* root = activation.context().player.root_movie();
  return root && root->header.header.version >= 8;
}

// The point object's own Number x and y, in twips; none (with the warning)
// for anything else.
std::optional<swf::Point> point_of(Activation& activation, std::span<const Value> args, std::string_view member) {
  if (args.empty() || !args[0].is_object()) {
    base::log::warn(kGeometryLog, "MovieClip.{}: Missing point parameter", member);
    return std::nullopt;
  }
  // Both coordinates are looked up before either is judged, and neither is converted: `{x: "5", y:
  // 5}` is refused because x is a String.
  const Object point = args[0].as_object_unchecked();
  const auto x = point.get_local_stored(activation, AvmString::new_static(activation.mc(), "x"));
  const auto y = point.get_local_stored(activation, AvmString::new_static(activation.mc(), "y"));
  if (!x || !y || !x->is_number() || !y->is_number()) {
    base::log::warn(kGeometryLog, "MovieClip.{}: Invalid x and y properties", member);
    return std::nullopt;
  }
  return swf::Point{pixels_to_twips(x->as_number_unchecked()), pixels_to_twips(y->as_number_unchecked())};
}

// Writes the result back into the caller's own object and returns undefined. `args[0]` is read
// unchecked, so call this only after `point_of` has accepted the same arguments.
Result<Value> write_point(Activation& activation, std::span<const Value> args, swf::Point point) {
  const Object object = args[0].as_object_unchecked();
  OSTREL_TRY(write_number(activation, object, "x", twips_to_pixels(point.x)));
  OSTREL_TRY(write_number(activation, object, "y", twips_to_pixels(point.y)));
  return Value();
}

// A drag edge: a NaN or infinite one is 0, not saturated.
Result<swf::Twips> drag_edge(Activation& activation, std::span<const Value> args, std::size_t i) {
  // This conversion can fail, and `start_drag` then returns before any drag begins.
  const double pixels = OSTREL_TRY(at(args, i).to_number(activation));
  return std::isfinite(pixels) ? pixels_to_twips(pixels) : swf::Twips(0);
}

}  // namespace

// Measures the clip in its own space, then carries that rectangle through stage space into the
// target's. With both unscaled, a clip at stage x 50 whose own x range is 0 to 20 reads 20 to 40
// from a target at stage x 30.
Result<Value> get_bounds(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  const DisplayObject object = access->object();
  DisplayObject target = object;
  if (!args.empty()) {
    // A target that was given but resolves to nothing yields undefined; only a call without
    // arguments falls back to the clip itself.
    const auto found = OSTREL_TRY(activation.resolve_target_display_object(access->handle(), args[0], false));
    if (!found) return Value();
    target = display_object_of(*found);
  }
  Avm1& avm1 = activation.avm1();
  // The flag lives on the shared `Avm1` and is only ever raised here, so one qualifying call also
  // changes what later calls from older content read. It has to be raised before the test further
  // down.
  if (activation.swf_version() > 7 || root_movie_is_swf8(activation)) avm1.set_use_new_invalid_bounds_value(true);

  // The identity transform leaves the clip's own position, scale and rotation out, so `own` is in
  // the clip's local space.
  const swf::Rectangle own = display_object::bounds_with_transform(object, render::Matrix::identity(),
                                                                   BoundsMode::Script);
  swf::Rectangle bounds = own;
  // A clip measured in its own space keeps `own` untouched, and so is never given the newer empty
  // value.
  if (target != object) {
    const render::Matrix to_stage = display_object::local_to_global_matrix(object);
    // A target whose matrix has no inverse counts as identity, which leaves the bounds in stage
    // space.
    const render::Matrix from_stage =
        display_object::inverse(display_object::local_to_global_matrix(target)).value_or(render::Matrix::identity());
    // The right-hand matrix applies first: local to stage, then stage to target. Swapping the
    // operands would give wrong bounds for any clip that is moved or scaled.
    bounds = kestrune::geometry::multiply(from_stage, to_stage).transform_rectangle(own);
    const swf::Rectangle invalid = render::invalid_rectangle();
    // Both rectangles must be the invalid one: `own` shows that the clip is empty, `bounds` that
    // the transform left the marker unchanged.
    if (avm1.use_new_invalid_bounds_value() && own == invalid && bounds == invalid) {
      const swf::Twips t(kNewInvalidTwips);
      bounds = swf::Rectangle{t, t, t, t};
    }
  }
  const Object out = Object::make(activation.strings(), Value(activation.prototypes().object));
  OSTREL_TRY(write_number(activation, out, "xMin", twips_to_pixels(bounds.x_min)));
  OSTREL_TRY(write_number(activation, out, "xMax", twips_to_pixels(bounds.x_max)));
  OSTREL_TRY(write_number(activation, out, "yMin", twips_to_pixels(bounds.y_min)));
  OSTREL_TRY(write_number(activation, out, "yMax", twips_to_pixels(bounds.y_max)));
  return Value(out);
}

// The point object is both input and output: its x and y are read, transformed and overwritten in
// place. A refused point is left as it was.
Result<Value> local_to_global(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  const auto point = point_of(activation, args, "localToGlobal");
  if (!point) return Value();
  return write_point(activation, args, display_object::local_to_global(access->object(), *point));
}

Result<Value> global_to_local(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  const auto point = point_of(activation, args, "globalToLocal");
  if (!point) return Value();
  // A clip that cannot be inverted (scaled to 0) leaves the point as it was.
  return write_point(activation, args, display_object::global_to_local(access->object(), *point).value_or(*point));
}

// Two or more arguments test a point, one tests against another display object, and none gives
// false. Undefined comes back only when `self` yields no clip.
Result<Value> hit_test(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  const DisplayObject object = access->object();
  if (args.size() >= 2) {
    const double x = OSTREL_TRY(args[0].to_number(activation));
    const double y = OSTREL_TRY(args[1].to_number(activation));
    const bool shape = args::get_bool(activation, args, 2);
    // A NaN or infinite coordinate never hits. It has to be caught before the conversion to twips,
    // which would turn it into some ordinary integer position.
    if (!std::isfinite(x) || !std::isfinite(y)) return Value(false);
    // The point is in the space of the movie's root.
    const swf::Point stage_point = display_object::local_to_global(root_no_lock(object),
                                                                   swf::Point{pixels_to_twips(x), pixels_to_twips(y)});
    // The shape test looks at the drawn shape and skips masks; without the third argument the
    // bounding box decides.
    if (shape) return Value(display_object::hit_test_shape(object, stage_point, hit_test_options::skip_mask));
    return Value(display_object::hit_test_bounds(object, stage_point, 0));
  }
  if (args.size() == 1) {
    const auto found = OSTREL_TRY(activation.resolve_target_display_object(access->handle(), args[0], false));
    // A target that resolves to nothing is a miss, not undefined as in `get_bounds`.
    if (!found) return Value(false);
    return Value(display_object::hit_test_object(object, display_object_of(*found)));
  }
  return Value(false);
}

Result<Value> start_drag(Activation& activation, Object self, std::span<const Value> args) {
  auto access = clip_access(activation, self);
  if (!access) return Value();
  const bool lock_center = args::get_bool(activation, args, 0);
  // Stays the invalid rectangle when no edge is passed, which is how the player receives a drag
  // without limits.
  swf::Rectangle constraint = render::invalid_rectangle();
  // One edge is enough to set a constraint; the edges left out go through `drag_edge` as well.
  if (args.size() >= 2) {
    const swf::Twips left = OSTREL_TRY(drag_edge(activation, args, 1));
    const swf::Twips top = OSTREL_TRY(drag_edge(activation, args, 2));
    const swf::Twips right = OSTREL_TRY(drag_edge(activation, args, 3));
    const swf::Twips bottom = OSTREL_TRY(drag_edge(activation, args, 4));
    // Sorting each pair lets the script give the edges in either order: left 100, top 50, right 0,
    // bottom 0 becomes x 0 to 2000 and y 0 to 1000 twips.
    constraint = swf::Rectangle{std::min(left, right), std::max(left, right), std::min(top, bottom),
                                std::max(top, bottom)};
  }
  activation.context().player.start_drag(access->handle(), lock_center, constraint);
  return Value();
}

Result<Value> stop_drag(Activation& activation, Object self, std::span<const Value>) {
  // Whichever clip is asked, the one drag in progress ends, after moving to
  // the mouse once more.
  if (clip_access(activation, self)) activation.context().player.end_drag();
  return Value();
}

}  // namespace kestrune::avm1::globals::movie_clip
