#pragma once
// The mouse pick over the whole display list and its per-kind arms: the
// interactive object under a stage point (twips). Objects of AVM1 movies
// answer an object or none; objects of AVM2 movies answer an Avm2Pick,
// which can hand the hit to the parent. Every walk goes over snapshots of
// the render lists, allocates nothing per child, and stops at
// display_object::max_render_nesting levels.
#include <optional>

#include "core/display_object/display_object.hpp"
#include "core/display_object/edit_text_mouse.hpp"

namespace kestrune::mouse_pick {

struct Avm2Pick {
  Avm2MousePick result = Avm2MousePick::Miss;
  std::optional<InteractiveObject> hit;  // set exactly for Hit

  static Avm2Pick hit_of(InteractiveObject object) { return {Avm2MousePick::Hit, object}; }
  static Avm2Pick propagate() { return {Avm2MousePick::PropagateToParent, std::nullopt}; }
  static Avm2Pick miss() { return {}; }
};

// The object under the point over the stage's levels, topmost first. An
// AVM2 hit counts only under the stage's mouseChildren, and never on the
// stage or a movie's root clip: the walk then goes on below.
std::optional<InteractiveObject> stage_pick(DisplayContext& ctx, swf::Point point, bool require_button_mode);

std::optional<InteractiveObject> pick_avm1(DisplayContext& ctx, InteractiveObject object, swf::Point point,
                                           bool require_button_mode);
Avm2Pick pick_avm2(DisplayContext& ctx, InteractiveObject object, swf::Point point, bool require_button_mode);

// A child's answer as its parent container's.
Avm2Pick combine_with_parent(Avm2Pick child, DisplayObject parent);

}  // namespace kestrune::mouse_pick
