#pragma once
// What the interactive kinds do with input: whether an object takes a clip
// event (a filter per kind) and its handling, the broadcast of key and mouse
// events to children, the lowest common ancestor of two objects, the
// tab-order and focus rules, and the cursor shown over an object.
#include <optional>

#include "core/display_object/clip_event.hpp"
#include "core/display_object/display_object.hpp"

namespace kestrune::interactive {

// Whether the object or one of its children handled the event. A broadcast
// event goes to the children first (key events bottom up, mouse events top
// down); the first child that handles it ends the walk and the object's own
// handling is skipped.
bool handle_clip_event(DisplayContext& ctx, InteractiveObject object, const ClipEvent& event);
bool propagate_clip_event(DisplayContext& ctx, InteractiveObject object, const ClipEvent& event);

// The deepest object both parent chains share (each object itself
// included); none when the chains end in different roots.
std::optional<DisplayObject> lowest_common_ancestor(DisplayObject a, DisplayObject b);

// The AVM1 "tabEnabled" property as a boolean; the kind's default when it
// gives no answer; false without an AVM1 object.
bool tab_enabled(DisplayContext& ctx, InteractiveObject object);
bool tab_enabled_default(DisplayContext& ctx, InteractiveObject object);
// What the AS3 tabEnabled getter answers (AVM1 objects: the property).
bool tab_enabled_effective(DisplayContext& ctx, InteractiveObject object);
void store_tab_enabled(DisplayContext& ctx, InteractiveObject object, bool value);
bool is_focusable_by_mouse(DisplayContext& ctx, InteractiveObject object);
// Moves the keyboard focus: the has-focus flags and the display state's
// focused object. (The focus tracker's events and highlight come on top.)
void set_focus(DisplayContext& ctx, std::optional<DisplayObject> target);

// The rectangle (stage twips) the focus highlight outlines: an AVM1
// button's hit bounds, an AVM2 button's hit-test state, any other object's
// bounds; the invalid rectangle when there is none.
swf::Rectangle highlight_bounds(InteractiveObject object);

// The cursor over the object with the mouse at `stage_point`.
MouseCursor mouse_cursor(DisplayContext& ctx, InteractiveObject object, swf::Point stage_point);

bool is_mouse_enabled(DisplayObject object);
// A clip that is some movie's root (it has its own loader info).
bool is_root_clip(DisplayObject object);

}  // namespace kestrune::interactive
