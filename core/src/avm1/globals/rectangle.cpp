/*
 * Implements the Rectangle class for AVM1 on four ordinary properties: x, y, width and height.
 * Edges, corners and size are virtual properties computed from those four, so setting an edge
 * rewrites a position or an extent. Methods read fields either as numbers, for geometry, or raw,
 * for copying and comparing. Each read, conversion or write may run script code and may fail, so
 * their order is visible to scripts, and an error partway keeps the writes already made. New
 * rectangles and points come from the built-in constructors.
 */
#include "core/avm1/globals/rectangle.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/avm1/globals/geometry_objects.hpp"
#include "core/avm1/globals/point.hpp"
#include "core/avm1/runtime.hpp"

namespace kestrune::avm1::globals::rectangle {

namespace {

using geometry::arg;
using geometry::read;
using geometry::read_number;
using geometry::write;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The order matters: it is the order of reading and writing, of the constructor's arguments and of
// the labels in to_string.
constexpr std::array<std::string_view, 4> kFields = {"x", "y", "width", "height"};

// A numeric snapshot of a rectangle. Later changes to the script object do not show in it, and
// negative or NaN extents are kept as they are.
struct Box {
  double x, y, w, h;
  double right() const { return x + w; }
  double bottom() const { return y + h; }
};

Result<Box> read_box(Activation& activation, Object object) {
  Box b{};
  b.x = OSTREL_TRY(read_number(activation, object, "x"));
  b.y = OSTREL_TRY(read_number(activation, object, "y"));
  b.w = OSTREL_TRY(read_number(activation, object, "width"));
  b.h = OSTREL_TRY(read_number(activation, object, "height"));
  return b;
}

// Keeps the values unconverted, for uses where a string or undefined must survive, such as clone,
// equals and to_string.
Result<std::array<Value, 4>> read_raw(Activation& activation, Object object) {
  std::array<Value, 4> raw;
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = OSTREL_TRY(read(activation, object, kFields[i]));
  return raw;
}

// Stops at the first failing write, leaving the earlier fields changed.
Result<void> write_all(Activation& activation, Object object, std::array<Value, 4> values) {
  for (std::size_t i = 0; i < values.size(); ++i) OSTREL_TRY(write(activation, object, kFields[i], values[i]));
  return {};
}

Result<Value> new_rectangle(Activation& activation, std::span<const Value> values) {
  return activation.prototypes().rectangle_constructor.construct(activation, values);
}
Result<Value> new_rectangle(Activation& activation, double x, double y, double w, double h) {
  const Value values[] = {Value(x), Value(y), Value(w), Value(h)};
  return new_rectangle(activation, values);
}
// Takes values instead of doubles, so the raw fields of a rectangle reach the new point
// unconverted.
Result<Value> new_point_raw(Activation& activation, Value x, Value y) {
  const Value values[] = {x, y};
  return activation.prototypes().point_constructor.construct(activation, values);
}

Result<Value> clone(Activation& activation, Object self, std::span<const Value>) {
  const auto raw = OSTREL_TRY(read_raw(activation, self));
  return new_rectangle(activation, raw);
}

Result<Value> set_empty(Activation& activation, Object self, std::span<const Value>) {
  OSTREL_TRY(write_all(activation, self, {Value(0), Value(0), Value(0), Value(0)}));
  return Value();
}

Result<Value> is_empty(Activation& activation, Object self, std::span<const Value>) {
  const double w = OSTREL_TRY(read_number(activation, self, "width"));
  const double h = OSTREL_TRY(read_number(activation, self, "height"));
  // Written as a negation so that NaN counts as empty; testing w <= 0 || h <= 0 would call a NaN
  // rectangle non-empty. Zero and negative extents are empty as well.
  return Value(!(w > 0 && h > 0));
}

// ----- the derived properties -----

// left and top: the edge moves, the far edge stays.
Result<Value> set_near_edge(Activation& activation, Object self, Value v, std::string_view pos, std::string_view size) {
  // Both old numbers are taken before the position is overwritten, since the new extent is
  // computed from them.
  const double at = OSTREL_TRY(read_number(activation, self, pos));
  const double extent = OSTREL_TRY(read_number(activation, self, size));
  // The position receives the value as given, perhaps a string, and only the extent uses its
  // number. If the conversion on the next line fails, the position has already changed and the
  // extent has not.
  OSTREL_TRY(write(activation, self, pos, v));
  const double n = OSTREL_TRY(v.to_number(activation));
  // With x = 10 and width = 20, setting left to 15 gives 20 + (10 - 15) = 15, so the right edge
  // stays at 30. Moving past the far edge gives a negative extent.
  OSTREL_TRY(write(activation, self, size, Value(extent + (at - n))));
  return Value();
}
// right and bottom: NaN without an argument in every version.
Result<Value> set_far_edge(Activation& activation, Object self, std::span<const Value> args, std::string_view pos,
                           std::string_view size) {
  const double edge = args.empty() ? kNaN : OSTREL_TRY(args[0].to_number(activation));
  const double at = OSTREL_TRY(read_number(activation, self, pos));
  // Only the extent changes: with x = 10, setting right to 40 makes the width 30. An edge before
  // the position makes the extent negative.
  OSTREL_TRY(write(activation, self, size, Value(edge - at)));
  return Value();
}
// Adds position and extent as numbers, so fields holding strings are summed, not joined.
Result<Value> far_edge(Activation& activation, Object self, std::string_view pos, std::string_view size) {
  const double at = OSTREL_TRY(read_number(activation, self, pos));
  const double extent = OSTREL_TRY(read_number(activation, self, size));
  return Value(at + extent);
}

// Returns the raw field, so left reads back exactly what x holds, while right and bottom always
// give numbers.
Result<Value> get_left(Activation& a, Object self, std::span<const Value>) { return read(a, self, "x"); }
Result<Value> get_top(Activation& a, Object self, std::span<const Value>) { return read(a, self, "y"); }
Result<Value> set_left(Activation& a, Object self, std::span<const Value> args) {
  return set_near_edge(a, self, arg(args, 0), "x", "width");
}
Result<Value> set_top(Activation& a, Object self, std::span<const Value> args) {
  return set_near_edge(a, self, arg(args, 0), "y", "height");
}
Result<Value> get_right(Activation& a, Object self, std::span<const Value>) { return far_edge(a, self, "x", "width"); }
Result<Value> get_bottom(Activation& a, Object self, std::span<const Value>) {
  return far_edge(a, self, "y", "height");
}
Result<Value> set_right(Activation& a, Object self, std::span<const Value> args) {
  return set_far_edge(a, self, args, "x", "width");
}
Result<Value> set_bottom(Activation& a, Object self, std::span<const Value> args) {
  return set_far_edge(a, self, args, "y", "height");
}

// The `x` and `y` of an object value, unconverted; undefined for anything else.
Result<std::pair<Value, Value>> raw_pair(Activation& activation, Value v) {
  // Primitives are not coerced to objects here, unlike in value_to_point, so assigning a number to
  // topLeft or size stores undefined in both fields.
  if (!v.is_object()) return std::pair{Value(), Value()};
  const Object o = v.as_object_unchecked();
  const Value x = OSTREL_TRY(read(activation, o, "x"));
  const Value y = OSTREL_TRY(read(activation, o, "y"));
  return std::pair{x, y};
}

Result<Value> get_top_left(Activation& a, Object self, std::span<const Value>) {
  const Value x = OSTREL_TRY(read(a, self, "x"));
  const Value y = OSTREL_TRY(read(a, self, "y"));
  return new_point_raw(a, x, y);
}
Result<Value> set_top_left(Activation& a, Object self, std::span<const Value> args) {
  // The new corner is read in full before the receiver, so a getter on the argument that changes
  // this rectangle is taken into account.
  const auto [nx, ny] = OSTREL_TRY(raw_pair(a, arg(args, 0)));
  const double x = OSTREL_TRY(read_number(a, self, "x"));
  const double w = OSTREL_TRY(read_number(a, self, "width"));
  const double y = OSTREL_TRY(read_number(a, self, "y"));
  const double h = OSTREL_TRY(read_number(a, self, "height"));
  // Both raw coordinates are stored before either is converted. A failing conversion of the new x
  // thus leaves the corner moved and both extents old.
  OSTREL_TRY(write(a, self, "x", nx));
  OSTREL_TRY(write(a, self, "y", ny));
  const double fx = OSTREL_TRY(nx.to_number(a));
  // Keeps the opposite corner in place, as the single-edge setters do: x = 10, width = 20 and a
  // new x of 4 give a width of 26.
  OSTREL_TRY(write(a, self, "width", Value(w + (x - fx))));
  const double fy = OSTREL_TRY(ny.to_number(a));
  OSTREL_TRY(write(a, self, "height", Value(h + (y - fy))));
  return Value();
}

Result<Value> get_bottom_right(Activation& a, Object self, std::span<const Value>) {
  const double x = OSTREL_TRY(read_number(a, self, "x"));
  const double y = OSTREL_TRY(read_number(a, self, "y"));
  const double w = OSTREL_TRY(read_number(a, self, "width"));
  const double h = OSTREL_TRY(read_number(a, self, "height"));
  // The corner is computed from numbers, so this point always holds numbers, while topLeft passes
  // on raw values.
  return point::point_to_object(a, x + w, y + h);
}
Result<Value> set_bottom_right(Activation& a, Object self, std::span<const Value> args) {
  // Uses the coercing conversion, since the coordinates are needed as numbers for the subtraction;
  // topLeft and size take raw fields instead.
  const auto [px, py] = OSTREL_TRY(point::value_to_point(a, arg(args, 0)));
  const double x = OSTREL_TRY(read_number(a, self, "x"));
  const double y = OSTREL_TRY(read_number(a, self, "y"));
  // The position stays and the extents absorb the change: x = 10 with a corner at 35 gives a width
  // of 25.
  OSTREL_TRY(write(a, self, "width", Value(px - x)));
  OSTREL_TRY(write(a, self, "height", Value(py - y)));
  return Value();
}

Result<Value> get_size(Activation& a, Object self, std::span<const Value>) {
  const Value w = OSTREL_TRY(read(a, self, "width"));
  const Value h = OSTREL_TRY(read(a, self, "height"));
  // The size is handed out as a point whose x is the width and y the height, both unconverted. It
  // is a copy, so changing it does not resize the rectangle.
  return new_point_raw(a, w, h);
}
Result<Value> set_size(Activation& a, Object self, std::span<const Value> args) {
  const auto [w, h] = OSTREL_TRY(raw_pair(a, arg(args, 0)));
  // Stored as given, without a number conversion; later reads convert them when needed.
  OSTREL_TRY(write(a, self, "width", w));
  OSTREL_TRY(write(a, self, "height", h));
  return Value();
}

// ----- moving and growing -----

Result<Value> grow(Activation& a, Object self, const Box& b, double dx, double dy) {
  // Each side moves outwards by the full amount, so the extents grow by twice that and the centre
  // stays. (10, 10, 20, 20) grown by 5 and 5 becomes (5, 5, 30, 30). Negative amounts shrink it
  // and may push an extent below zero.
  OSTREL_TRY(write_all(a, self, {Value(b.x - dx), Value(b.y - dy), Value(b.w + 2 * dx), Value(b.h + 2 * dy)}));
  return Value();
}
Result<Value> inflate(Activation& a, Object self, std::span<const Value> args) {
  // The rectangle is read before the arguments are converted, so script run by those conversions
  // cannot affect the numbers used.
  const Box b = OSTREL_TRY(read_box(a, self));
  const double dx = OSTREL_TRY(arg(args, 0).to_number(a));
  const double dy = OSTREL_TRY(arg(args, 1).to_number(a));
  return grow(a, self, b, dx, dy);
}
Result<Value> inflate_point(Activation& a, Object self, std::span<const Value> args) {
  const Box b = OSTREL_TRY(read_box(a, self));
  const auto [dx, dy] = OSTREL_TRY(point::value_to_point(a, arg(args, 0)));
  return grow(a, self, b, dx, dy);
}

// Takes the old position from the caller, so that offset and offsetPoint read it before converting
// their arguments. Width and height are not touched.
Result<Value> move_by(Activation& a, Object self, double x, double y, double dx, double dy) {
  OSTREL_TRY(write(a, self, "x", Value(x + dx)));
  OSTREL_TRY(write(a, self, "y", Value(y + dy)));
  return Value();
}
Result<Value> offset(Activation& a, Object self, std::span<const Value> args) {
  const double x = OSTREL_TRY(read_number(a, self, "x"));
  const double y = OSTREL_TRY(read_number(a, self, "y"));
  const double dx = OSTREL_TRY(arg(args, 0).to_number(a));
  const double dy = OSTREL_TRY(arg(args, 1).to_number(a));
  return move_by(a, self, x, y, dx, dy);
}
Result<Value> offset_point(Activation& a, Object self, std::span<const Value> args) {
  const double x = OSTREL_TRY(read_number(a, self, "x"));
  const double y = OSTREL_TRY(read_number(a, self, "y"));
  const auto [dx, dy] = OSTREL_TRY(point::value_to_point(a, arg(args, 0)));
  return move_by(a, self, x, y, dx, dy);
}

// ----- tests against points and rectangles -----

Result<Value> contains_xy(Activation& a, Object self, double px, double py) {
  // A NaN coordinate answers undefined, not false, and skips reading the rectangle. NaN in the
  // rectangle's own fields makes a comparison fail and so gives false.
  if (std::isnan(px) || std::isnan(py)) return Value();
  const double x = OSTREL_TRY(read_number(a, self, "x"));
  const double w = OSTREL_TRY(read_number(a, self, "width"));
  const double y = OSTREL_TRY(read_number(a, self, "y"));
  const double h = OSTREL_TRY(read_number(a, self, "height"));
  // The left and top edges belong to the rectangle and the right and bottom ones do not. In (0, 0,
  // 10, 10) the point (0, 0) is inside and (10, 5) is outside.
  return Value(py >= y && px >= x && px < x + w && py < y + h);
}
Result<Value> contains(Activation& a, Object self, std::span<const Value> args) {
  const double px = OSTREL_TRY(arg(args, 0).to_number(a));
  const double py = OSTREL_TRY(arg(args, 1).to_number(a));
  return contains_xy(a, self, px, py);
}
Result<Value> contains_point(Activation& a, Object self, std::span<const Value> args) {
  const auto [px, py] = OSTREL_TRY(point::value_to_point(a, arg(args, 0)));
  return contains_xy(a, self, px, py);
}

// Accepts only a value that already is an object; no argument and a primitive both come back
// empty, and each caller picks its own answer for that.
std::optional<Object> object_arg(std::span<const Value> args) {
  if (args.empty()) return std::nullopt;
  return args[0].as_object();
}

Result<Value> contains_rectangle(Activation& a, Object self, std::span<const Value> args) {
  const auto other = object_arg(args);
  // Without an object the answer is undefined here, while intersects and equals answer false.
  if (!other) return Value();
  const Box r1 = OSTREL_TRY(read_box(a, self));
  const Box r2 = OSTREL_TRY(read_box(a, *other));
  // Testing the far edges also catches a NaN width or height, because a sum with NaN is NaN.
  if (std::isnan(r2.x) || std::isnan(r2.y) || std::isnan(r2.right()) || std::isnan(r2.bottom())) return Value();
  // All edges are inclusive, so a rectangle contains itself. This differs from the point test,
  // where the right and bottom edges are outside.
  return Value(r1.x <= r2.x && r1.y <= r2.y && r1.right() >= r2.right() && r1.bottom() >= r2.bottom());
}

Result<Value> intersects(Activation& a, Object self, std::span<const Value> args) {
  const auto other = object_arg(args);
  if (!other) return Value(false);
  const Box r1 = OSTREL_TRY(read_box(a, self));
  const Box r2 = OSTREL_TRY(read_box(a, *other));
  // Strict comparisons mean that touching is not enough: (0, 0, 10, 10) and (10, 0, 5, 5) share an
  // edge, but 10 > 10 is false. NaN in either box also gives false.
  return Value(r1.right() > r2.x && r1.x < r2.right() && r1.bottom() > r2.y && r1.y < r2.bottom());
}

Result<Value> intersection(Activation& a, Object self, std::span<const Value> args) {
  // Read before the argument is checked, so getters on the receiver run even when the result is
  // the empty rectangle.
  const Box r1 = OSTREL_TRY(read_box(a, self));
  const auto other = object_arg(args);
  if (!other) return new_rectangle(a, 0, 0, 0, 0);
  const Box r2 = OSTREL_TRY(read_box(a, *other));
  // NaN has to be ruled out first: std::max and std::min give an answer that depends on argument
  // order when one of them is NaN.
  for (double v : {r1.x, r1.y, r1.right(), r1.bottom(), r2.x, r2.y, r2.right(), r2.bottom()})
    if (std::isnan(v)) return new_rectangle(a, 0, 0, 0, 0);
  const double left = std::max(r1.x, r2.x), right = std::min(r1.right(), r2.right());
  // Boxes that only touch, or have a negative extent, yield the all-zero rectangle instead of one
  // with a zero or negative side.
  if (left >= right) return new_rectangle(a, 0, 0, 0, 0);
  const double top = std::max(r1.y, r2.y), bottom = std::min(r1.bottom(), r2.bottom());
  if (top >= bottom) return new_rectangle(a, 0, 0, 0, 0);
  // Converts edges back to extents: (0, 0, 10, 10) with (5, 5, 10, 10) overlaps from 5 to 10 on
  // both axes and gives (5, 5, 5, 5).
  return new_rectangle(a, left, top, right - left, bottom - top);
}

// The extreme of two values, NaN winning (the first one's NaN first).
double extreme(double first, double second, bool take_max) {
  // Explicit tests are needed because std::max and std::min do not reliably pass NaN on.
  if (std::isnan(first)) return first;
  if (std::isnan(second)) return second;
  return take_max ? std::max(first, second) : std::min(first, second);
}

Result<Value> union_with(Activation& a, Object self, std::span<const Value> args) {
  const Box r1 = OSTREL_TRY(read_box(a, self));
  const auto other = object_arg(args);
  // An argument that is not an object acts as an all-NaN box, which makes all four fields of the
  // result NaN.
  const Box r2 = other ? OSTREL_TRY(read_box(a, *other)) : Box{kNaN, kNaN, kNaN, kNaN};
  const double left = extreme(r1.x, r2.x, false);
  const double top = extreme(r1.y, r2.y, false);
  const double right = extreme(r1.right(), r2.right(), true);
  const double bottom = extreme(r1.bottom(), r2.bottom(), true);
  // (0, 0, 10, 10) with (20, 5, 5, 10) reaches right 25 and bottom 15, giving (0, 0, 25, 15).
  // Empty boxes get no special treatment, so a zero-sized one still stretches the result to its
  // position.
  return new_rectangle(a, left, top, right - left, bottom - top);
}

Result<Value> equals(Activation& a, Object self, std::span<const Value> args) {
  const auto other = object_arg(args);
  if (!other) return Value(false);
  // Raw values are compared with the engine's equality, and both objects are read completely
  // before the first comparison.
  const auto mine = OSTREL_TRY(read_raw(a, self));
  const auto theirs = OSTREL_TRY(read_raw(a, *other));
  for (std::size_t i = 0; i < mine.size(); ++i)
    if (!mine[i].eq(theirs[i])) return Value(false);
  // A plain object with the same values is not equal: only the built-in class counts.
  return Value(other->is_instance_of(a, a.prototypes().rectangle));
}

Result<Value> to_string(Activation& a, Object self, std::span<const Value>) {
  static constexpr std::string_view labels[] = {"x", "y", "w", "h"};
  const auto raw = OSTREL_TRY(read_raw(a, self));
  // Labels and values pair up by index, so the extents, stored as width and height, appear as w
  // and h.
  return Value(OSTREL_TRY(geometry::format_fields(a, labels, raw)));
}

}  // namespace

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) {
    // With no arguments the fields are zeroed from last to first, the reverse of the order used
    // below, and a script can observe that.
    for (std::string_view name : {"height", "width", "y", "x"}) OSTREL_TRY(write(activation, self, name, Value(0)));
    return Value();
  }
  // One argument is enough to take this path, and the fields without one are not set to 0. Values
  // are stored unconverted.
  OSTREL_TRY(write_all(activation, self, {arg(args, 0), arg(args, 1), arg(args, 2), arg(args, 3)}));
  return Value();
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {
      decl::method("clone", clone),
      decl::method("setEmpty", set_empty),
      decl::method("isEmpty", is_empty),
      decl::property("left", get_left, set_left),
      decl::property("right", get_right, set_right),
      decl::property("top", get_top, set_top),
      decl::property("bottom", get_bottom, set_bottom),
      decl::property("topLeft", get_top_left, set_top_left),
      decl::property("bottomRight", get_bottom_right, set_bottom_right),
      decl::property("size", get_size, set_size),
      decl::method("inflate", inflate),
      decl::method("inflatePoint", inflate_point),
      decl::method("offset", offset),
      decl::method("offsetPoint", offset_point),
      decl::method("contains", contains),
      decl::method("containsPoint", contains_point),
      decl::method("containsRectangle", contains_rectangle),
      decl::method("intersection", intersection),
      decl::method("intersects", intersects),
      decl::method("union", union_with),
      decl::method("equals", equals),
      decl::method("toString", to_string),
  };
  // Guards against an entry being lost or added by accident; a deliberate change to the table must
  // update this number too.
  static_assert(std::size(t) == 22);
  return t;
}

}  // namespace kestrune::avm1::globals::rectangle
