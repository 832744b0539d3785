#pragma once
// The natives of flash.external::ExternalInterface, and of flash.ui's Mouse
// and Keyboard.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash {

#define OSTREL_AVM2_NATIVE(name) Result<Value> name(Context& cx, Value receiver, std::span<const Value> args)

namespace external::external_interface {
OSTREL_AVM2_NATIVE(get_available);
OSTREL_AVM2_NATIVE(get_object_id);
OSTREL_AVM2_NATIVE(add_callback);
OSTREL_AVM2_NATIVE(call);
}  // namespace external::external_interface

namespace ui::mouse {
OSTREL_AVM2_NATIVE(hide);
OSTREL_AVM2_NATIVE(show);
}  // namespace ui::mouse

namespace ui::keyboard {
OSTREL_AVM2_NATIVE(get_caps_lock);
OSTREL_AVM2_NATIVE(get_num_lock);
OSTREL_AVM2_NATIVE(get_has_virtual_keyboard);
OSTREL_AVM2_NATIVE(get_physical_keyboard_type);
OSTREL_AVM2_NATIVE(is_accessible);
}  // namespace ui::keyboard

#undef OSTREL_AVM2_NATIVE

}  // namespace kestrune::avm2::globals::flash
