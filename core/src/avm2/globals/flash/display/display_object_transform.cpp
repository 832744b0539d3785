// flash.display::DisplayObject's transform object, nine-slice grid and
// metadata object.
#include "as3_builtins/slots.hpp"
#include "core/avm2/globals/display_object.hpp"
#include "core/avm2/globals/geom.hpp"
#include "core/avm2/parameters.hpp"
#include "core/display_object/display_object.hpp"
#include "display_object_support.hpp"

namespace kestrune::avm2::globals::flash::display::display_object_natives {

using namespace display_natives;

namespace {

constexpr std::string_view kClass = "flash.display.DisplayObject";
namespace slots = as3_builtins::slots::flash::display::display_object;

}  // namespace

Result<Value> get_transform(Context& cx, Value receiver, std::span<const Value>) {
  return read(receiver, [&](DisplayObject) {
    const Value args[] = {receiver};
    return ClassObject::construct(cx, cx.avm2.classes().transform, args);
  });
}

// The source's matrix, colour transform and 3-D mode are copied; the scale
// and rotation are worked out again from the new matrix on their next read.
// This is not a script's own transform of the object.
Result<Value> set_transform(Context& cx, Value receiver, std::span<const Value> args) {
  const Object given = OSTREL_TRY(ParametersExt::get_object_non_null(cx, args, 0, "transform"));
  const DisplayObject source = OSTREL_TRY(geom::transform::display_object_of(cx, given));
  return write(receiver, [&](DisplayObject o) -> Result<void> {
    const auto& from = source.get().base;
    const render::Matrix matrix = from.matrix;
    const swf::ColorTransform color = from.color_transform;
    const bool three_d = from.has(display_flags::has_matrix3d);
    auto& base = o.write(cx.mc).base;
    base.matrix = matrix;
    base.color_transform = color;
    base.set(display_flags::has_matrix3d, three_d);
    base.set(display_flags::scale_rotation_cached, false);
    if (const auto parent = base.parent) ::kestrune::display_object::invalidate_cached_bitmap(cx.mc, *parent);
    return {};
  });
}

// The grid is kept but not drawn.
Result<Value> get_scale9grid(Context& cx, Value receiver, std::span<const Value>) {
  stub_getter(cx, kClass, "scale9Grid");
  const auto object = StageObject::display_object_of(receiver);
  if (!object || render::is_invalid(object->get().base.scaling_grid)) return Value::null();
  return rectangle_to_object(cx, object->get().base.scaling_grid);
}
Result<Value> set_scale9grid(Context& cx, Value receiver, std::span<const Value> args) {
  stub_setter(cx, kClass, "scale9Grid");
  const Value given = arg(args, 0);
  const swf::Rectangle grid =
      given.is_null_or_undefined() ? render::invalid_rectangle() : OSTREL_TRY(rectangle_from_object(cx, given));
  return write(receiver, [&](DisplayObject o) -> Result<void> {
    o.write(cx.mc).base.scaling_grid = grid;
    return {};
  });
}

// The metadata lives in the script object's own slot.
Result<Value> get_meta_data(Context& cx, Value receiver, std::span<const Value>) {
  stub_getter(cx, kClass, "metaData");
  const auto object = receiver.object();
  if (!object) return Value::null();
  return (*object)->get_slot(slots::_meta_data);
}
Result<Value> set_meta_data(Context& cx, Value receiver, std::span<const Value> args) {
  const Object given = OSTREL_TRY(ParametersExt::get_object_non_null(cx, args, 0, "metaData"));
  if (const auto object = receiver.object()) ScriptObject::set_slot(cx.mc, *object, slots::_meta_data, Value(given));
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::display::display_object_natives
