/*
 * Lets scripts read and change the stage through natives of one common signature, with the Stage
 * object as receiver and a setter's new value in args. Setters return a Result<Value> like the
 * getters, so a rejected value can be reported through the same path. No allocator is declared
 * here, so these functions work on a stage object that already exists.
 */
#pragma once
// The natives of flash.display::Stage: alignment, scale mode, display
// state, quality, frame rate, size, colour, focus, the context-menu and
// focus-rectangle switches, the Stage3D list, invalidation and the stage's
// tabChildren.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::display::stage {

Result<Value> get_align(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_align(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_scale_mode(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_scale_mode(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_display_state(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_display_state(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_quality(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_quality(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_frame_rate(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_frame_rate(Context& cx, Value receiver, std::span<const Value> args);
// The size of the stage area has its own accessors, apart from the width and height that Stage
// inherits as a display object.
Result<Value> get_stage_width(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_stage_height(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_stage_width(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_stage_height(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_color(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_color(Context& cx, Value receiver, std::span<const Value> args);
// In ActionScript a null focus means that no object has it, so null is an ordinary value for both
// the getter and the setter.
Result<Value> get_focus(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_focus(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_stage_focus_rect(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_stage_focus_rect(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_show_default_context_menu(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_show_default_context_menu(Context& cx, Value receiver, std::span<const Value> args);
// From here to get_stage3ds there are getters only; scripts can read these values but have no
// native here to replace them.
Result<Value> get_browser_zoom_factor(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_contents_scale_factor(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_full_screen_width(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_full_screen_height(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_allows_full_screen(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_allows_full_screen_interactive(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_stage3ds(Context& cx, Value receiver, std::span<const Value> args);
// In ActionScript this requests a render event for the next time the display is drawn, and it has
// to be called again for each further event.
Result<Value> invalidate(Context& cx, Value receiver, std::span<const Value> args);
// Only the setter is declared, because Stage inherits the tabChildren property itself from
// DisplayObjectContainer.
Result<Value> set_tab_children(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::flash::display::stage
