#pragma once
// The property natives of flash.display::DisplayObject: position, size,
// scale, rotation, alpha, visibility, name, the links to parent, root, stage
// and mask, bitmap caching, the opaque background and the scroll rectangle, and the 3-D
// properties that are not drawn. They act on the display object behind the
// receiving object; on any other receiver a getter gives undefined and a
// setter does nothing.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::display::display_object_natives {

Result<Value> get_x(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_x(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_y(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_y(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_width(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_width(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_height(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_height(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_scale_x(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_scale_x(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_scale_y(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_scale_y(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_rotation(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_rotation(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_rotation_z(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_rotation_z(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_rotation_x(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_rotation_x(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_rotation_y(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_rotation_y(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_z(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_z(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_scale_z(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_scale_z(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_alpha(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_alpha(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_visible(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_visible(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_name(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_name(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_mask(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_mask(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_cache_as_bitmap(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_cache_as_bitmap(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_opaque_background(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_opaque_background(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_scroll_rect(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_scroll_rect(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_parent(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_root(Context& cx, Value receiver, std::span<const Value> args);
// The LoaderInfo of the movie whose root the object is under; the stage's own for the stage.
Result<Value> get_loader_info(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_stage(Context& cx, Value receiver, std::span<const Value> args);

// The transform object, the nine-slice grid and the metadata object.
Result<Value> get_transform(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_transform(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_scale9grid(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_scale9grid(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_meta_data(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_meta_data(Context& cx, Value receiver, std::span<const Value> args);

// Coordinates: the mouse in local space, points between local and stage
// space, bounds in another object's space, and the hit tests.
Result<Value> get_mouse_x(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_mouse_y(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> local_to_global(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> global_to_local(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_bounds(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_rect(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> hit_test_object(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> hit_test_point(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::flash::display::display_object_natives
