// flash.display::DisplayObject's coordinate natives: the mouse in local
// coordinates, points between local and stage space, bounds in another
// object's space and the two hit tests.
#include "core/avm2/globals/display_object.hpp"

#include <algorithm>
#include <cstdint>

#include "as3_builtins/slots.hpp"
#include "core/avm2/parameters.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/display_object/display_object.hpp"
#include "core/display_object/stage_layout.hpp"
#include "core/runtime/geometry_numbers.hpp"
#include "display_object_support.hpp"

namespace kestrune::avm2::globals::flash::display::display_object_natives {

using namespace display_natives;
namespace ops = ::kestrune::display_object;

namespace {

Result<Value> mouse_read(Context& cx, const Value& receiver, bool horizontal) {
  return read(receiver, [&](DisplayObject o) -> Result<Value> {
    if (!cx.player) return Value(0.0);
    const DisplayContext display = cx.player->display_context();
    const auto& stage = display.stage.get().stage;
    const swf::Point local =
        ops::mouse_to_local(display, o, stage ? stage->stage_matrix : render::Matrix::identity());
    return Value(geometry::twips_to_pixels(horizontal ? local.x : local.y));
  });
}

// A Point's x and y are its own slots, read directly; an object of any other
// class (a subclass included) through its properties.
Result<swf::Point> point_from_object(Context& cx, std::span<const Value> args) {
  namespace slots = as3_builtins::slots::flash::geom::point;
  const Object point = OSTREL_TRY(ParametersExt::get_object_non_null(cx, args, 0, "point"));
  double x, y;
  if (point->instance_class() == cx.avm2.classes().point->inner_class()) {
    x = OSTREL_TRY(point->get_slot(slots::x).as_f64(cx));
    y = OSTREL_TRY(point->get_slot(slots::y).as_f64(cx));
  } else {
    x = OSTREL_TRY(number_property(cx, Value(point), "x"));
    y = OSTREL_TRY(number_property(cx, Value(point), "y"));
  }
  return swf::Point{geometry::pixels_to_twips(x), geometry::pixels_to_twips(y)};
}

// The point mapped as the display list maps it (the products in 32-bit
// floats, rounded ties to even), except that adding the translation
// saturates: a point pushed past the twips range stays at its edge instead
// of wrapping to the other side.
swf::Point map_point(const render::Matrix& m, swf::Point p) {
  const float x = static_cast<float>(p.x.value);
  const float y = static_cast<float>(p.y.value);
  const auto add = [](std::int32_t product, swf::Twips translation) {
    const std::int64_t sum = std::int64_t{product} + translation.value;
    return swf::Twips(static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX)));
  };
  return swf::Point{add(render::round_to_i32(m.a * x + m.c * y), m.tx),
                    add(render::round_to_i32(m.b * x + m.d * y), m.ty)};
}

Result<Value> point_to_object(Context& cx, swf::Point p) {
  return new_point(cx, geometry::twips_to_pixels(p.x), geometry::twips_to_pixels(p.y));
}

// The receiver's bounds in the target's space: its own bounds mapped to the
// stage and back through the target's inverse (the identity when the target
// cannot be inverted). No content gives (0, 0, 0, 0).
swf::Rectangle bounds_in_coordinate_space(DisplayObject object, DisplayObject target, BoundsMode mode) {
  swf::Rectangle bounds = ops::bounds_with_transform(object, render::Matrix::identity(), mode);
  if (target != object) {
    const render::Matrix from_stage =
        ops::inverse(ops::local_to_global_matrix(target)).value_or(render::Matrix::identity());
    bounds = geometry::multiply(from_stage, ops::local_to_global_matrix(object)).transform_rectangle(bounds);
  }
  if (render::is_invalid(bounds)) return swf::Rectangle{};
  return bounds;
}

Result<Value> bounds_read(Context& cx, const Value& receiver, std::span<const Value> args, BoundsMode mode) {
  return read(receiver, [&](DisplayObject o) -> Result<Value> {
    const DisplayObject target = StageObject::display_object_of(arg(args, 0)).value_or(o);
    return rectangle_to_object(cx, bounds_in_coordinate_space(o, target, mode));
  });
}

// A root clip that a Loader loaded sits in the loader's display: its
// coordinates are already the stage's.
bool loaded_by_loader(DisplayObject root) {
  const auto parent = root.get().base.parent;
  return root.kind == DisplayObjectKind::MovieClip && parent && parent->kind == DisplayObjectKind::LoaderDisplay;
}

}  // namespace

Result<Value> get_mouse_x(Context& cx, Value receiver, std::span<const Value>) {
  return mouse_read(cx, receiver, true);
}
Result<Value> get_mouse_y(Context& cx, Value receiver, std::span<const Value>) {
  return mouse_read(cx, receiver, false);
}

Result<Value> local_to_global(Context& cx, Value receiver, std::span<const Value> args) {
  const swf::Point point = OSTREL_TRY(point_from_object(cx, args));
  return read(receiver,
              [&](DisplayObject o) { return point_to_object(cx, map_point(ops::local_to_global_matrix(o), point)); });
}

// A matrix that cannot be inverted keeps the point as given.
Result<Value> global_to_local(Context& cx, Value receiver, std::span<const Value> args) {
  const swf::Point point = OSTREL_TRY(point_from_object(cx, args));
  return read(receiver, [&](DisplayObject o) {
    const auto inverse = ops::inverse(ops::local_to_global_matrix(o));
    return point_to_object(cx, inverse ? map_point(*inverse, point) : point);
  });
}

Result<Value> get_bounds(Context& cx, Value receiver, std::span<const Value> args) {
  return bounds_read(cx, receiver, args, BoundsMode::Script);
}
Result<Value> get_rect(Context& cx, Value receiver, std::span<const Value> args) {
  return bounds_read(cx, receiver, args, BoundsMode::ScriptEdges);
}

Result<Value> hit_test_object(Context& cx, Value receiver, std::span<const Value> args) {
  const Object other = OSTREL_TRY(ParametersExt::get_object_non_null(cx, args, 0, "obj"));
  return read(receiver, [&](DisplayObject o) -> Result<Value> {
    const auto other_object = StageObject::display_object_of(Value(other));
    if (!other_object) return Value();
    return Value(ops::hit_test_object(o, *other_object));
  });
}

// The point is in the root's space; the shape test needs the stage.
Result<Value> hit_test_point(Context& cx, Value receiver, std::span<const Value> args) {
  const swf::Twips x = geometry::pixels_to_twips(OSTREL_TRY(arg(args, 0).coerce_to_number(cx)));
  const swf::Twips y = geometry::pixels_to_twips(OSTREL_TRY(arg(args, 1).coerce_to_number(cx)));
  const bool shape = arg(args, 2).coerce_to_boolean();
  return read(receiver, [&](DisplayObject o) -> Result<Value> {
    swf::Point point{x, y};
    if (const auto root = avm2_root(o); root && !loaded_by_loader(*root))
      point = map_point(ops::local_to_global_matrix(*root), point);
    if (!shape) return Value(ops::hit_test_bounds(o, point, 0));
    if (!stage_of(o)) return Value(false);
    return Value(ops::hit_test_shape(o, point, hit_test_options::skip_mask));
  });
}

}  // namespace kestrune::avm2::globals::flash::display::display_object_natives
