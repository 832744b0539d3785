#pragma once
// The display properties MovieClip and Button share: each accessor reads or
// writes the state of the display object behind its receiver, found by
// `Of` (a clip for MovieClip, a button for Button). A receiver of another
// kind reads undefined and writes nothing.
#include <optional>
#include <span>
#include <string_view>

#include "core/avm1/activation.hpp"
#include "core/display_object/display_object.hpp"

namespace kestrune::avm1::globals::display_properties {

using ObjectOf = std::optional<DisplayObject> (*)(Activation&, Object);

// The receivers of the two classes.
std::optional<DisplayObject> clip_of(Activation& activation, Object self);
std::optional<DisplayObject> button_of(Activation& activation, Object self);

template <ObjectOf Of>
Result<Value> get_tab_index(Activation& activation, Object self, std::span<const Value> args);
template <ObjectOf Of>
Result<Value> set_tab_index(Activation& activation, Object self, std::span<const Value> args);
template <ObjectOf Of>
Result<Value> get_cache_as_bitmap(Activation& activation, Object self, std::span<const Value> args);
template <ObjectOf Of>
Result<Value> set_cache_as_bitmap(Activation& activation, Object self, std::span<const Value> args);
template <ObjectOf Of>
Result<Value> get_filters(Activation& activation, Object self, std::span<const Value> args);
template <ObjectOf Of>
Result<Value> set_filters(Activation& activation, Object self, std::span<const Value> args);
template <ObjectOf Of>
Result<Value> get_blend_mode(Activation& activation, Object self, std::span<const Value> args);
template <ObjectOf Of>
Result<Value> set_blend_mode(Activation& activation, Object self, std::span<const Value> args);
// The scaling grid is kept but not drawn with: both report the stub under
// the class's name first.
template <ObjectOf Of>
Result<Value> get_scale9_grid(Activation& activation, Object self, std::span<const Value> args);
template <ObjectOf Of>
Result<Value> set_scale9_grid(Activation& activation, Object self, std::span<const Value> args);

// MovieClip's own: the lock-root flag, the opaque background, the scroll
// rectangle and the transform.
Result<Value> get_lock_root(Activation& activation, Object self, std::span<const Value> args);
Result<Value> set_lock_root(Activation& activation, Object self, std::span<const Value> args);
Result<Value> get_opaque_background(Activation& activation, Object self, std::span<const Value> args);
Result<Value> set_opaque_background(Activation& activation, Object self, std::span<const Value> args);
Result<Value> get_scroll_rect(Activation& activation, Object self, std::span<const Value> args);
Result<Value> set_scroll_rect(Activation& activation, Object self, std::span<const Value> args);
Result<Value> get_transform(Activation& activation, Object self, std::span<const Value> args);
Result<Value> set_transform(Activation& activation, Object self, std::span<const Value> args);

}  // namespace kestrune::avm1::globals::display_properties
