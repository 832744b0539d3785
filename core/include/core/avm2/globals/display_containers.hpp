/*
 * Declares the entry points through which ActionScript reaches the display list and the
 * interactive and drawable objects on it. All share one signature: the context, the script's
 * `this` as receiver, and the arguments as a span that borrows its storage and must not be kept
 * after the call. The outcome, a value or an error, comes back in the Result. One namespace per
 * script class keeps equal names apart.
 */
#pragma once
// The natives of flash.display::DisplayObjectContainer (the child list by
// index), InteractiveObject (tab order, focus rectangle, mouse switches),
// Sprite (Graphics object, button switches, hit area, drop target, sound
// transform, dragging) and Shape (Graphics object). On a receiver of
// another kind a getter gives undefined and a setter does nothing.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::display {

namespace display_object_container {
Result<Value> add_child(Context& cx, Value receiver, std::span<const Value> args);
// In ActionScript a new child's index may equal the child count, which appends: with 3 children, 0
// to 3 are valid here, but only 0 to 2 in get_child_at.
Result<Value> add_child_at(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> remove_child(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> remove_child_at(Context& cx, Value receiver, std::span<const Value> args);
// ActionScript counts both the begin and end index as part of the range, so (1, 3) names the three
// children at 1, 2 and 3.
Result<Value> remove_children(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_child_at(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_child_by_name(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_child_index(Context& cx, Value receiver, std::span<const Value> args);
// By ActionScript's rules the children in between shift: moving A to index 2 in [A, B, C] gives
// [B, C, A], where swapping A and C gives [C, B, A].
Result<Value> set_child_index(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> swap_children(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> swap_children_at(Context& cx, Value receiver, std::span<const Value> args);
// ActionScript's contains is true for the container itself and for descendants at any depth, while
// get_child_index accepts direct children only.
Result<Value> contains(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_num_children(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_mouse_children(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_mouse_children(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_tab_children(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_tab_children(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> stop_all_movie_clips(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_objects_under_point(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> are_inaccessible_objects_under_point(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace display_object_container

namespace interactive_object {
Result<Value> get_tab_index(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_tab_index(Context& cx, Value receiver, std::span<const Value> args);
// The ActionScript property is an Object, not a Boolean: null is a third state beside true and
// false, so it must not be coerced to false.
Result<Value> get_focus_rect(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_focus_rect(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_tab_enabled(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_tab_enabled(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_mouse_enabled(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_mouse_enabled(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_double_click_enabled(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_double_click_enabled(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace interactive_object

namespace sprite {
Result<Value> get_graphics(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_button_mode(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_button_mode(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_use_hand_cursor(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_use_hand_cursor(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_hit_area(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_hit_area(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_drop_target(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_sound_transform(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_sound_transform(Context& cx, Value receiver, std::span<const Value> args);
// ActionScript passes an optional lock-centre flag and an optional bounds rectangle, the latter in
// the coordinates of the sprite's parent.
Result<Value> start_drag(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> stop_drag(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace sprite

namespace shape {
// Shape does not derive from Sprite in ActionScript, so it needs its own getter.
Result<Value> get_graphics(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace shape

}  // namespace kestrune::avm2::globals::flash::display
