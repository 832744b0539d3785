// flash.geom::Transform natives over the display object in the Transform's
// slot, and the conversions of Matrix, ColorTransform and Matrix3D objects.
#include <cmath>

#include "as3_builtins/slots.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/geom.hpp"
#include "core/avm2/parameters.hpp"
#include "core/avm2/slot_construction.hpp"
#include "core/avm2/vector_object.hpp"
#include "core/display_object/render.hpp"
#include "core/runtime/geometry_numbers.hpp"
#include "core/runtime/stage_state.hpp"
#include "../display/display_object_support.hpp"

namespace kestrune::avm2::globals::flash::geom {

namespace ops = ::kestrune::display_object;
using namespace display_natives;

// Script objects are converted here to the renderer's matrices and colour transforms and back, and
// the Transform natives apply them to the display object found by target. Setters finish every
// conversion that can fail before they write, so an error leaves the display object as it was. A
// single stored 2-D matrix serves both modes: the has_matrix3d flag decides whether matrix or
// matrix3D reads it, and the other one reads null. Setters that store a matrix or a colour
// transform also mark the parent's cached bitmap as stale.
Result<Value> matrix3d_to_object(Context& cx, const std::array<double, 16>& raw) {
  VectorStorage storage = VectorStorage::of_type(cx.avm2.class_defs().number);
  storage.reserve(raw.size());
  for (const double v : raw) storage.push(Value(v));
  // The sixteen values travel as a Vector of Number, the constructor's only argument. They run
  // column by column, so the translation sits at 12, 13 and 14.
  const Value args[] = {Value(Object(VectorObject::from_vector(cx, std::move(storage))))};
  return ClassObject::construct(cx, cx.avm2.classes().matrix3d, args);
}

namespace transform {

namespace {

namespace slots = as3_builtins::slots::flash::geom::transform;
constexpr std::string_view kClass = "flash.geom.Transform";

// The display object a Transform stands for; a Transform made with null
// has none, and every native on it fails as a null reference would.
Result<DisplayObject> target(Context& cx, const Value& receiver) {
  const auto object = receiver.object();
  const auto found = object ? StageObject::display_object_of((*object)->get_slot(slots::display_object)) : std::nullopt;
  // The error is built from null in each case, even when the receiver itself was undefined or its
  // slot held something else.
  if (!found) return std::unexpected(error_messages::make_null_or_undefined_error(cx, Value::null(), nullptr));
  return *found;
}

// The raw data's 2-D part (elements 0, 1, 4, 5, 12, 13) as a matrix; other
// than 16 values is refused.
Result<render::Matrix> matrix_from_matrix3d(Context& cx, Object matrix3d) {
  namespace m3_slots = as3_builtins::slots::flash::geom::matrix3d;
  const auto vector = VectorObject::from(matrix3d->get_slot(m3_slots::_raw_data));
  if (!vector) return std::unexpected(error_messages::make_null_or_undefined_error(cx, Value::null(), nullptr));
  std::vector<Value> elements;
  {
    // The elements are copied so that the storage reference is gone before the conversions below,
    // which can run script that touches the same vector.
    const auto storage = vector->storage_ref();
    elements.assign(storage->elements().begin(), storage->elements().end());
  }
  std::array<double, 16> raw{};
  // Elements past the sixteenth are converted too, though their values are dropped. The count is
  // tested only afterwards, so a failing conversion is reported ahead of a wrong length.
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const double v = OSTREL_TRY(elements[i].coerce_to_number(cx));
    if (i < raw.size()) raw[i] = v;
  }
  if (elements.size() != raw.size()) return std::unexpected(error::make_error(cx, ErrorId::InvalidParameter));
  return geometry::matrix_from_numbers(raw[0], raw[1], raw[4], raw[5], raw[12], raw[13]);
}

// The parent's cached bitmap shows the object's old transform.
void parent_cache_stale(gc::Mutation& mc, DisplayObject object) {
  // An object without a parent has nothing to invalidate, and only the direct parent is told from
  // here.
  if (const auto parent = object.get().base.parent) ops::invalidate_cached_bitmap(mc, *parent);
}

// The stage quality's factor for the matrix of an object off the stage.
float off_stage_scale(StageQuality quality) {
  // From Low to High16x16 the factor halves at each step, from 20 to 1.25; Best counts as High,
  // and the Linear variants as their plain ones.
  switch (quality) {
    case StageQuality::Low: return 20.0f;
    case StageQuality::Medium: return 10.0f;
    case StageQuality::High:
    case StageQuality::Best: return 5.0f;
    case StageQuality::High8x8:
    case StageQuality::High8x8Linear: return 2.5f;
    case StageQuality::High16x16:
    case StageQuality::High16x16Linear: return 1.25f;
  }
  // Reached only by a value that matches none of the cases; it gets the factor of High.
  return 5.0f;
}

// High stands in when there is no player or no services, which gives a factor of 5.
StageQuality stage_quality(Context& cx) {
  if (!cx.player) return StageQuality::High;
  const DisplayContext display = cx.player->display_context();
  return display.services ? display.services->stage.quality : StageQuality::High;
}

}  // namespace

Result<render::Matrix> matrix_from_object(Context& cx, const Value& matrix) {
  double n[6];
  const std::string_view names[] = {"a", "b", "c", "d", "tx", "ty"};
  // The properties are read by name in this order, and the first failure ends the conversion. The
  // order must match the parameters of matrix_from_numbers below.
  for (std::size_t i = 0; i < 6; ++i) n[i] = OSTREL_TRY(number_property(cx, matrix, names[i]));
  return geometry::matrix_from_numbers(n[0], n[1], n[2], n[3], n[4], n[5]);
}

Result<Value> matrix_to_object(Context& cx, const render::Matrix& m) {
  // The renderer keeps the translation in twips, twenty to a pixel, while script sees pixels: a tx
  // of 30 reads as 1.5.
  const Value args[] = {Value(static_cast<double>(m.a)), Value(static_cast<double>(m.b)),
                        Value(static_cast<double>(m.c)), Value(static_cast<double>(m.d)),
                        Value(geometry::twips_to_pixels(m.tx)), Value(geometry::twips_to_pixels(m.ty))};
  namespace slots = as3_builtins::slots::flash::geom::matrix;
  // Slots and values are paired by position, so this list and args must be changed together.
  static constexpr std::uint32_t order[] = {slots::a, slots::b, slots::c, slots::d, slots::tx, slots::ty};
  return construct_by_slots(cx, cx.avm2.classes().matrix, order, args);
}

Result<swf::ColorTransform> color_transform_from_object(Context& cx, const Value& object) {
  double n[8];
  // Multipliers fill places 0 to 3 and offsets 4 to 7; the initialiser below depends on that
  // order.
  const std::string_view names[] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                                    "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};
  for (std::size_t i = 0; i < 8; ++i) n[i] = OSTREL_TRY(number_property(cx, object, names[i]));
  // color_multiplier already yields the raw fixed-point number, so it is wrapped and not scaled
  // again.
  const auto multiplier = [](double v) { return swf::Fixed8::from_raw(geometry::color_multiplier(v)); };
  return swf::ColorTransform{multiplier(n[0]),           multiplier(n[1]),           multiplier(n[2]),
                             multiplier(n[3]),           geometry::color_offset(n[4]), geometry::color_offset(n[5]),
                             geometry::color_offset(n[6]), geometry::color_offset(n[7])};
}

Result<Value> color_transform_to_object(Context& cx, const swf::ColorTransform& c) {
  // Multipliers are handed back as floating-point numbers, offsets as 32-bit integers. The order
  // has to agree with the slot list below.
  const Value args[] = {Value(c.r_multiply.to_f64()), Value(c.g_multiply.to_f64()), Value(c.b_multiply.to_f64()),
                        Value(c.a_multiply.to_f64()), Value(std::int32_t{c.r_add}),  Value(std::int32_t{c.g_add}),
                        Value(std::int32_t{c.b_add}), Value(std::int32_t{c.a_add})};
  namespace slots = as3_builtins::slots::flash::geom::color_transform;
  static constexpr std::uint32_t order[] = {slots::red_multiplier, slots::green_multiplier, slots::blue_multiplier,
                                            slots::alpha_multiplier, slots::red_offset,     slots::green_offset,
                                            slots::blue_offset,      slots::alpha_offset};
  return construct_by_slots(cx, cx.avm2.classes().color_transform, order, args);
}

Result<DisplayObject> display_object_of(Context& cx, Object transform) { return target(cx, Value(transform)); }

// In 3-D mode the matrix reads null.
Result<Value> get_matrix(Context& cx, Value receiver, std::span<const Value>) {
  const DisplayObject o = OSTREL_TRY(target(cx, receiver));
  if (o.get().base.has(display_flags::has_matrix3d)) return Value::null();
  return matrix_to_object(cx, o.get().base.matrix);
}

// A matrix returns the object to 2-D mode; null puts it in 3-D mode and
// keeps the matrix.
Result<Value> set_matrix(Context& cx, Value receiver, std::span<const Value> args) {
  const DisplayObject o = OSTREL_TRY(target(cx, receiver));
  const Value given = arg(args, 0);
  // Undefined, and so a missing argument, counts as null. This branch returns before the script
  // flag is set and before the parent's cache is marked.
  if (given.is_null_or_undefined()) {
    o.write(cx.mc).base.set(display_flags::has_matrix3d, true);
    return Value();
  }
  // Reading the properties can fail, so it comes before the first write: a bad matrix changes
  // neither the stored one nor the mode.
  const render::Matrix m = OSTREL_TRY(matrix_from_object(cx, given));
  ops::set_matrix(cx.mc, o, m);
  auto& base = o.write(cx.mc).base;
  base.set(display_flags::transformed_by_script, true);
  base.set(display_flags::has_matrix3d, false);
  parent_cache_stale(cx.mc, o);
  return Value();
}

Result<Value> get_color_transform(Context& cx, Value receiver, std::span<const Value>) {
  const DisplayObject o = OSTREL_TRY(target(cx, receiver));
  return color_transform_to_object(cx, o.get().base.color_transform);
}

Result<Value> set_color_transform(Context& cx, Value receiver, std::span<const Value> args) {
  // A null argument is reported before the Transform's own display object is looked up.
  const Object given = OSTREL_TRY(ParametersExt::get_object_non_null(cx, args, 0, "colorTransform"));
  const DisplayObject o = OSTREL_TRY(target(cx, receiver));
  // All eight values are read before the object is opened for writing, so a failing property keeps
  // the old colours.
  const swf::ColorTransform c = OSTREL_TRY(color_transform_from_object(cx, Value(given)));
  auto& base = o.write(cx.mc).base;
  base.color_transform = c;
  base.set(display_flags::transformed_by_script, true);
  parent_cache_stale(cx.mc, o);
  return Value();
}

// On the stage: the matrix to stage space (without the object's own scroll
// offset). Off it, or for the stage itself: the own matrix with a and d
// scaled by the stage quality's factor.
Result<Value> get_concatenated_matrix(Context& cx, Value receiver, std::span<const Value>) {
  const DisplayObject o = OSTREL_TRY(target(cx, receiver));
  // The stage is ruled out first, so it takes the path below.
  if (o.kind != DisplayObjectKind::Stage && stage_of(o))
    return matrix_to_object(cx, ops::local_to_global_matrix_without_own_scroll_rect(o));
  // Works on a copy, so the object's own matrix is untouched; b, c and the translation stay
  // unscaled. An identity matrix at High quality reads a = d = 5, and at Low quality 20.
  render::Matrix m = o.get().base.matrix;
  const float scale = off_stage_scale(stage_quality(cx));
  m.a *= scale;
  m.d *= scale;
  return matrix_to_object(cx, m);
}

// Measured as getBounds measures, in stage space; the sizes are the twips
// differences with 32-bit wrap-around.
Result<Value> get_pixel_bounds(Context& cx, Value receiver, std::span<const Value>) {
  const DisplayObject o = OSTREL_TRY(target(cx, receiver));
  // Corners become pixels one by one, but each size comes from the twips difference. With x_min 20
  // and x_max 110, x is 1 and the width is 90 / 20.0 = 4.5. Dividing by a floating-point 20 keeps
  // the fraction, and the wrapping subtraction keeps extreme bounds clear of signed overflow.
  const swf::Rectangle r = ops::world_bounds(o, BoundsMode::Script);
  return new_rectangle(cx, geometry::twips_to_pixels(r.x_min), geometry::twips_to_pixels(r.y_min),
                       render::wrapping_sub(r.x_max.value, r.x_min.value) / 20.0,
                       render::wrapping_sub(r.y_max.value, r.y_min.value) / 20.0);
}

Result<Value> get_matrix3d(Context& cx, Value receiver, std::span<const Value>) {
  stub_getter(cx, kClass, "matrix3D");
  const DisplayObject o = OSTREL_TRY(target(cx, receiver));
  if (!o.get().base.has(display_flags::has_matrix3d)) return Value::null();
  const render::Matrix& m = o.get().base.matrix;
  // The 2-D matrix is spread over the places that matrix_from_matrix3d reads: a and b in the first
  // column, c and d in the second, the translation in the last. The remaining places hold the
  // identity's values, so z always reads as unchanged.
  return matrix3d_to_object(cx, {m.a, m.b, 0, 0, m.c, m.d, 0, 0, 0, 0, 1, 0, geometry::twips_to_pixels(m.tx),
                                 geometry::twips_to_pixels(m.ty), 0, 1});
}

// A Matrix3D's 2-D part puts the object in 3-D mode; null resets it to the
// identity in 2-D mode. Neither marks the object transformed by script.
Result<Value> set_matrix3d(Context& cx, Value receiver, std::span<const Value> args) {
  stub_setter(cx, kClass, "matrix3D");
  const DisplayObject o = OSTREL_TRY(target(cx, receiver));
  const auto given = arg(args, 0).object();
  // A Matrix3D of the wrong length fails here, before the matrix or the mode is touched. An
  // argument that is not an object takes the same path as null.
  const render::Matrix m = given ? OSTREL_TRY(matrix_from_matrix3d(cx, *given)) : render::Matrix::identity();
  ops::set_matrix(cx.mc, o, m);
  parent_cache_stale(cx.mc, o);
  // The mode follows the argument alone: a Matrix3D equal to the identity still switches the
  // object to 3-D mode.
  o.write(cx.mc).base.set(display_flags::has_matrix3d, given.has_value());
  return Value();
}

Result<Value> get_perspective_projection(Context& cx, Value receiver, std::span<const Value>) {
  namespace pp_slots = as3_builtins::slots::flash::geom::perspective_projection;
  const DisplayObject o = OSTREL_TRY(target(cx, receiver));
  if (!o.get().base.perspective_projection) return Value::null();
  // Each read makes a new object, so two reads are not the same object to script. It is built
  // without arguments and then tied to the display object through its slot; from then on the
  // PerspectiveProjection natives report that display object's projection and not the new object's
  // own slots.
  const Value made = OSTREL_TRY(ClassObject::construct(cx, cx.avm2.classes().perspective_projection, {}));
  const Object projection = made.as_object();
  // The value is coerced to the slot's declared type first, and set_slot is given the result.
  const Value coerced = OSTREL_TRY(
      VTable::coerce_slot_value(cx, projection->vtable(), pp_slots::display_object, script_object(o)));
  ScriptObject::set_slot(cx.mc, projection, pp_slots::display_object, coerced);
  return made;
}

Result<Value> set_perspective_projection(Context& cx, Value receiver, std::span<const Value> args) {
  stub_setter(cx, kClass, "perspectiveProjection");
  const DisplayObject o = OSTREL_TRY(target(cx, receiver));
  std::optional<PerspectiveProjection> projection;
  // Only the values are taken over. If the given projection is attached to another display object,
  // they are that object's current ones, and no link to the given projection is kept. An argument
  // that is not an object leaves the optional empty, which is passed on as no projection.
  if (const auto given = arg(args, 0).object()) projection = OSTREL_TRY(perspective_projection_from_object(cx, *given));
  ops::set_perspective_projection(cx.mc, o, projection);
  return Value();
}

Result<Value> get_relative_matrix3d(Context& cx, Value receiver, std::span<const Value> args) {
  // The argument is only checked for null, ahead of the lookup of the display object, so that
  // error comes first.
  OSTREL_TRY(ParametersExt::get_object_non_null(cx, args, 0, "relativeTo"));
  stub_method(cx, kClass, "getRelativeMatrix3D");
  const DisplayObject o = OSTREL_TRY(target(cx, receiver));
  // In 2-D mode the answer is null, as it is for matrix3D.
  if (!o.get().base.has(display_flags::has_matrix3d)) return Value::null();
  return matrix3d_to_object(cx, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

}  // namespace transform

}  // namespace kestrune::avm2::globals::flash::geom
