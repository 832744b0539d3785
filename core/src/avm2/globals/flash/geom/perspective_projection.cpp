// flash.geom::PerspectiveProjection natives: a projection on its own keeps
// its values in its slots; one attached to a display object reports the
// object's projection and changes it only when the object has one.
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "as3_builtins/slots.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/geom.hpp"
#include "core/display_object/stage_layout.hpp"
#include "../display/display_object_support.hpp"

namespace kestrune::avm2::globals::flash::geom {

using namespace display_natives;

namespace {

namespace slots = as3_builtins::slots::flash::geom::perspective_projection;
constexpr std::string_view kClass = "flash.geom.PerspectiveProjection";
constexpr PerspectiveProjection kDefault{55.0, 250.0, 250.0};

std::optional<DisplayObject> attached(Object projection) {
  return StageObject::display_object_of(projection->get_slot(slots::display_object));
}

// The width field of view and focal length are related by: the stage's
// width for a projection attached to an object other than the stage, else 500.
float reference_width(Context& cx, Object projection) {
  const auto object = attached(projection);
  if (!object || object->kind == DisplayObjectKind::Stage || !cx.player) return 500.0f;
  const DisplayContext display = cx.player->display_context();
  const auto& stage = display.stage.get().stage;
  return stage ? static_cast<float>(stage->stage_width) : 500.0f;
}

// Half the width times the tangent of half the angle's supplement, in the
// single precision the projection is drawn with.
double focal_length(double field_of_view, float width) {
  const float half = width * 0.5f;
  const double angle = (field_of_view * (-std::numbers::pi / 180.0) + std::numbers::pi) * 0.5;
  return static_cast<double>(half * static_cast<float>(std::tan(angle)));
}

double field_of_view_from_focal_length(double focal, float width) {
  return 2.0 * std::atan((static_cast<double>(width) * 0.5) / focal) / (std::numbers::pi / 180.0);
}

Result<void> store(Context& cx, Object projection, std::uint32_t slot, Value value) {
  const Value coerced = OSTREL_TRY(VTable::coerce_slot_value(cx, projection->vtable(), slot, value));
  ScriptObject::set_slot(cx.mc, projection, slot, coerced);
  return {};
}

// Before a setter: the attached object's projection into the slots.
Result<void> refresh(Context& cx, Object projection) {
  const auto object = attached(projection);
  if (!object || !object->get().base.perspective_projection) return {};
  const PerspectiveProjection own = *object->get().base.perspective_projection;
  OSTREL_TRY(store(cx, projection, slots::fov, Value(own.field_of_view)));
  OSTREL_TRY(store(cx, projection, slots::center, OSTREL_TRY(new_point(cx, own.center_x, own.center_y))));
  return {};
}

// The projection's own slots; a null centre is taken as the default one.
Result<PerspectiveProjection> slot_values(Context& cx, Object projection) {
  PerspectiveProjection out = kDefault;
  out.field_of_view = OSTREL_TRY(projection->get_slot(slots::fov).coerce_to_number(cx));
  const Value center = projection->get_slot(slots::center);
  if (center.is_object()) {
    out.center_x = OSTREL_TRY(number_property(cx, center, "x"));
    out.center_y = OSTREL_TRY(number_property(cx, center, "y"));
  }
  return out;
}

// After a setter: the slots into the attached object, when it has a projection.
Result<void> push(Context& cx, Object projection) {
  const auto object = attached(projection);
  if (!object || !object->get().base.perspective_projection) return {};
  ::kestrune::display_object::set_perspective_projection(cx.mc, *object, OSTREL_TRY(slot_values(cx, projection)));
  return {};
}

Result<Value> set_slot_value(Context& cx, Object projection, std::uint32_t slot, Value value) {
  OSTREL_TRY(refresh(cx, projection));
  OSTREL_TRY(store(cx, projection, slot, value));
  OSTREL_TRY(push(cx, projection));
  return Value();
}

Result<Object> receiver_object(Context& cx, const Value& receiver) {
  const auto object = receiver.object();
  if (!object) return std::unexpected(error_messages::make_null_or_undefined_error(cx, receiver, nullptr));
  return *object;
}

Result<PerspectiveProjection> values_of(Context& cx, const Value& receiver) {
  return transform::perspective_projection_from_object(cx, OSTREL_TRY(receiver_object(cx, receiver)));
}

// The value in the error text: plain decimal, the fewest digits that read
// back the same, "inf" for infinity.
std::string plain_decimal(double value) {
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (std::isnan(value)) return "NaN";
  return value::shortest_positional(value);
}

}  // namespace

Result<PerspectiveProjection> transform::perspective_projection_from_object(Context& cx, Object projection) {
  if (const auto object = attached(projection)) return object->get().base.perspective_projection.value_or(kDefault);
  return slot_values(cx, projection);
}

namespace perspective_projection {

Result<Value> get_field_of_view(Context& cx, Value receiver, std::span<const Value>) {
  return Value(OSTREL_TRY(values_of(cx, receiver)).field_of_view);
}

Result<Value> set_field_of_view(Context& cx, Value receiver, std::span<const Value> args) {
  stub_setter(cx, kClass, "fieldOfView");
  const Object projection = OSTREL_TRY(receiver_object(cx, receiver));
  const double value = OSTREL_TRY(arg(args, 0).coerce_to_number(cx));
  if (!(value > 0.0 && value < 180.0)) return std::unexpected(error::make_error(cx, ErrorId::InvalidFieldOfView));
  return set_slot_value(cx, projection, slots::fov, Value(value));
}

Result<Value> get_focal_length(Context& cx, Value receiver, std::span<const Value>) {
  const Object projection = OSTREL_TRY(receiver_object(cx, receiver));
  const PerspectiveProjection values = OSTREL_TRY(transform::perspective_projection_from_object(cx, projection));
  return Value(focal_length(values.field_of_view, reference_width(cx, projection)));
}

// Only values up to 0 are refused: NaN gives a NaN field of view.
Result<Value> set_focal_length(Context& cx, Value receiver, std::span<const Value> args) {
  stub_setter(cx, kClass, "focalLength");
  const Object projection = OSTREL_TRY(receiver_object(cx, receiver));
  const double value = OSTREL_TRY(arg(args, 0).coerce_to_number(cx));
  if (value <= 0.0) {
    const std::string text = plain_decimal(value);
    const error_messages::ErrorArg which[] = {std::string_view(text)};
    return std::unexpected(error::make_error_with(cx, ErrorId::InvalidFocalLength, which));
  }
  const double fov = field_of_view_from_focal_length(value, reference_width(cx, projection));
  return set_slot_value(cx, projection, slots::fov, Value(fov));
}

Result<Value> get_projection_center(Context& cx, Value receiver, std::span<const Value>) {
  const PerspectiveProjection values = OSTREL_TRY(values_of(cx, receiver));
  return new_point(cx, values.center_x, values.center_y);
}

Result<Value> set_projection_center(Context& cx, Value receiver, std::span<const Value> args) {
  stub_setter(cx, kClass, "projectionCenter");
  const Object projection = OSTREL_TRY(receiver_object(cx, receiver));
  return set_slot_value(cx, projection, slots::center, arg(args, 0));
}

// The focal length on the diagonal's first two places, 1 where z meets w;
// the centre plays no part.
Result<Value> to_matrix3d(Context& cx, Value receiver, std::span<const Value>) {
  const Object projection = OSTREL_TRY(receiver_object(cx, receiver));
  const PerspectiveProjection values = OSTREL_TRY(transform::perspective_projection_from_object(cx, projection));
  const double f = focal_length(values.field_of_view, reference_width(cx, projection));
  return matrix3d_to_object(cx, {f, 0, 0, 0, 0, f, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0});
}

}  // namespace perspective_projection

}  // namespace kestrune::avm2::globals::flash::geom
