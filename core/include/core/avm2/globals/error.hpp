#pragma once
// Natives of Error: its stack trace, the standard message of an error
// number, and the set-up that makes Error.prototype an Error object.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::error_natives {

// The error's string form and one "\n\tat " line per captured call, the
// most recent first; null when traces are unavailable (player and movie
// older than 18, outside debug) or the receiver is not an Error object.
Result<Value> get_stack_trace(Context& cx, Value receiver, std::span<const Value> args);
// "Error #n", then ": " and the standard text (placeholders kept) when n has one.
Result<Value> get_error_message(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> init_custom_prototype(Context& cx, Value receiver, std::span<const Value> args);
// `new Error()` and its subclasses: the call stack is captured now.
Result<avm2::Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object);

}  // namespace kestrune::avm2::globals::error_natives
