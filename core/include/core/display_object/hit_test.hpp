#pragma once
// Point tests against what clips draw, and the AVM1 mouse pick: the
// interactive object under the mouse inside an AVM1 clip. Points are in
// stage twips. Both walks stop at display_object::max_render_nesting levels
// and ignore a mask that contains the object it masks.
#include <cstdint>
#include <functional>
#include <optional>

#include "core/display_object/display_object.hpp"
#include "core/display_object/handles.hpp"

namespace kestrune {

namespace hit_test_options {
// A clip tests only its own drawing, not its children.
inline constexpr std::uint8_t skip_children = 4;
}  // namespace hit_test_options

// What the pick asks of the script side: whether an AVM1 clip's object
// defines one of the mouse methods ("onPress", "onRelease", ...). Unset, no
// clip has them.
struct MousePickHooks {
  std::function<bool(DisplayObject clip)> has_avm1_mouse_methods;
};

namespace movie_clip {

bool hit_test_shape(DisplayObject clip, swf::Point point, std::uint8_t options);
// Whether the clip takes mouse input as a button-like AVM1 clip.
bool has_avm1_mouse_handlers(DisplayObject clip, const MousePickHooks& hooks);
// The pick hooks of a display context's script side.
MousePickHooks pick_hooks(DisplayContext& ctx);
// A movie clip's or an AVM1 button's pick.
std::optional<InteractiveObject> mouse_pick_avm1(DisplayObject clip, swf::Point point, bool require_button_mode,
                                                 const MousePickHooks& hooks = {});

}  // namespace movie_clip

namespace display_object {

// The inverse of the clip's stage matrix (its own scroll offset included);
// none when it cannot be inverted.
std::optional<render::Matrix> global_to_local_matrix(DisplayObject object);

}  // namespace display_object
}  // namespace kestrune
