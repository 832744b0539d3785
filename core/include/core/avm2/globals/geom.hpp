#pragma once
// flash.geom: the natives of Transform and PerspectiveProjection, and the
// conversions between the script's geometry objects and the engine's
// values that every native taking a Matrix or a ColorTransform uses.
#include <array>
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/display_object/base.hpp"
#include "render/matrix.hpp"
#include "swf/types.hpp"

namespace kestrune::avm2::globals::flash::geom {

// A new Matrix3D of 16 values in column order.
Result<Value> matrix3d_to_object(Context& cx, const std::array<double, 16>& raw);

namespace transform {

// a to d rounded to 32-bit floats, tx and ty from pixels to twips.
Result<render::Matrix> matrix_from_object(Context& cx, const Value& matrix);
Result<Value> matrix_to_object(Context& cx, const render::Matrix& matrix);
// Multipliers in 8.8 fixed point, offsets clamped and truncated to 16 bits.
Result<swf::ColorTransform> color_transform_from_object(Context& cx, const Value& color_transform);
Result<Value> color_transform_to_object(Context& cx, const swf::ColorTransform& color_transform);
// The attached object's projection (or the default one), else the
// object's own slots.
Result<PerspectiveProjection> perspective_projection_from_object(Context& cx, Object projection);
// The display object in a Transform's slot; TypeError #1009 for none.
Result<DisplayObject> display_object_of(Context& cx, Object transform);

Result<Value> get_matrix(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_matrix(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_color_transform(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_color_transform(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_concatenated_matrix(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_pixel_bounds(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_matrix3d(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_matrix3d(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_perspective_projection(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_perspective_projection(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_relative_matrix3d(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace transform

namespace perspective_projection {

Result<Value> get_field_of_view(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_field_of_view(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_focal_length(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_focal_length(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_projection_center(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_projection_center(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> to_matrix3d(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace perspective_projection

}  // namespace kestrune::avm2::globals::flash::geom
