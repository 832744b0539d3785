#pragma once
// The natives of flash.display::DisplayObject that decide how an object is
// composited: its filter list, its blend mode and its blend shader. Every
// failure leaves all three as they were.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::display::display_object_natives {

Result<Value> get_filters(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_filters(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_blend_mode(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_blend_mode(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_blend_shader(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::flash::display::display_object_natives
