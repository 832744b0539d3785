// The helpers every display native shares.
#include "display_object_support.hpp"

#include <cmath>

#include "as3_builtins/slots.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/slot_construction.hpp"
#include "core/runtime/geometry_numbers.hpp"

namespace kestrune::avm2::display_natives {

// Carries display objects and geometry between the player's own form and script values. A lookup
// in either direction can come back empty, which turns into script null or an empty optional and
// not into an error. Script rectangles arrive in pixels, are read property by property and become
// whole-pixel twips, while twips leave as pixels in a new script object. The two parent walks
// start at the object itself, so a stage passed in is its own answer.
Value script_object(std::optional<DisplayObject> object) {
  if (!object) return Value::null();
  const auto found = Object::from_handle(object->get().avm2_object);
  return found ? Value(*found) : Value::null();
}

// Without a player in the context there is no tracker to report to, and the call does nothing.
void stub_getter(Context& cx, std::string_view cls, std::string_view member) {
  if (cx.player) cx.player->stub_tracker().encounter(Stub::avm2_getter(cls, member));
}
void stub_setter(Context& cx, std::string_view cls, std::string_view member) {
  if (cx.player) cx.player->stub_tracker().encounter(Stub::avm2_setter(cls, member));
}
void stub_method(Context& cx, std::string_view cls, std::string_view member) {
  if (cx.player) cx.player->stub_tracker().encounter(Stub::avm2_method(cls, member));
}

Error null_parameter(Context& cx, std::string_view name) {
  const error_messages::ErrorArg which[] = {name};
  return error::make_error_with(cx, ErrorId::NullParameter, which);
}

// The start object is tested before its parent, so a root gives itself. A parent that is not an
// ActionScript 3 movie also ends the walk, with the child just below it as the answer.
std::optional<DisplayObject> avm2_root(DisplayObject object) {
  for (DisplayObject current = object;;) {
    if (current.kind == DisplayObjectKind::Stage || current.get().base.has(display_flags::movie_root)) return current;
    const auto parent = current.get().base.parent;
    // The chain ran out without meeting a root: the object is detached and has none.
    if (!parent) return std::nullopt;
    if (!kestrune::display_object::is_avm2_movie(*parent)) return current;
    current = *parent;
  }
}

std::optional<DisplayObject> stage_of(DisplayObject object) {
  for (std::optional<DisplayObject> current = object; current; current = current->get().base.parent)
    if (current->kind == DisplayObjectKind::Stage) return current;
  return std::nullopt;
}

Result<double> number_property(Context& cx, const Value& object, std::string_view name) {
  const Value value = OSTREL_TRY(object.get_public_property(cx.intern(name), cx));
  // An integer is widened directly; other values go through the script conversion, whose error is
  // passed on.
  if (value.is_integer()) return static_cast<double>(value.as_integer());
  return value.coerce_to_number(cx);
}

// Each edge rounded to whole pixels, ties to even: an edge that is NaN,
// infinite or above the 32-bit range gives 0 and one below it the lowest
// value; the twips saturate, since 20 times a large pixel value passes the
// 32-bit range.
Result<swf::Rectangle> rectangle_from_object(Context& cx, const Value& rectangle) {
  double edges[4];
  const std::string_view names[] = {"x", "y", "width", "height"};
  for (std::size_t i = 0; i < 4; ++i) edges[i] = OSTREL_TRY(number_property(cx, rectangle, names[i]));
  const auto twips = [](double pixels) {
    double whole = std::nearbyint(pixels);
    if (!std::isfinite(whole) || whole > 2147483647.0) whole = 0.0;
    if (whole < -2147483648.0) whole = -2147483648.0;
    return swf::Twips(render::trunc_saturating_i32(whole * 20.0));
  };
  // The far edges are summed before rounding, not rounded as sizes: x 0.4 and width 0.4 give edges
  // 0 and 0.8, so 0 and 20 twips, where rounding the width alone would give an empty rectangle.
  return swf::Rectangle{twips(edges[0]), twips(edges[0] + edges[2]), twips(edges[1]), twips(edges[1] + edges[3])};
}

// Rectangle's and Point's constructors only store their arguments, in slot
// order: the objects are made without running them.
Result<Value> new_rectangle(Context& cx, double x, double y, double width, double height) {
  namespace slots = as3_builtins::slots::flash::geom::rectangle;
  static constexpr std::uint32_t order[] = {slots::x, slots::y, slots::width, slots::height};
  // Values pair with the slots in order by position, so both lists must change together.
  const Value args[] = {Value(x), Value(y), Value(width), Value(height)};
  return construct_by_slots(cx, cx.avm2.classes().rectangle, order, args);
}

Result<Value> rectangle_to_object(Context& cx, const swf::Rectangle& r) {
  // The sizes are subtracted as doubles, since the difference of two 32-bit edges can pass the
  // 32-bit range.
  return new_rectangle(cx, geometry::twips_to_pixels(r.x_min), geometry::twips_to_pixels(r.y_min),
                       (static_cast<double>(r.x_max.value) - r.x_min.value) / 20.0,
                       (static_cast<double>(r.y_max.value) - r.y_min.value) / 20.0);
}

Result<Value> new_point(Context& cx, double x, double y) {
  namespace slots = as3_builtins::slots::flash::geom::point;
  static constexpr std::uint32_t order[] = {slots::x, slots::y};
  const Value args[] = {Value(x), Value(y)};
  return construct_by_slots(cx, cx.avm2.classes().point, order, args);
}

}  // namespace kestrune::avm2::display_natives
