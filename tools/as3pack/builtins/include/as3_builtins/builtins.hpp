#pragma once
// The built-in ActionScript 3 class library as the program stores it: the
// packed library movie and the tables that bind its natives. The lists of C++
// functions are generated from the library's sources at build time; the
// engine includes the same lists with its own definition of the macro to
// build its function tables, in the order of these enumerations:
//
//   #define OSTREL_AS3_NATIVE(id, function) &globals::function,
//   #include "as3_builtins/native_functions.inc"
//
// (likewise OSTREL_AS3_ALLOCATOR, OSTREL_AS3_CALL_HANDLER and
// OSTREL_AS3_CUSTOM_CONSTRUCTOR with allocators.inc, call_handlers.inc and
// custom_constructors.inc).
#include <cstdint>
#include <span>
#include <string_view>

namespace as3_builtins {

// Every distinct C++ function that serves native methods; one function may
// serve several natives.
enum class NativeFunction : std::uint16_t {
#define OSTREL_AS3_NATIVE(id, function) id,
#include "as3_builtins/native_functions.inc"
#undef OSTREL_AS3_NATIVE
};

// Class hooks; `none` marks a class without that hook.
enum class Allocator : std::uint16_t {
  none,
#define OSTREL_AS3_ALLOCATOR(id, function) id,
#include "as3_builtins/allocators.inc"
#undef OSTREL_AS3_ALLOCATOR
};
enum class CallHandler : std::uint16_t {
  none,
#define OSTREL_AS3_CALL_HANDLER(id, function) id,
#include "as3_builtins/call_handlers.inc"
#undef OSTREL_AS3_CALL_HANDLER
};
enum class CustomConstructor : std::uint16_t {
  none,
#define OSTREL_AS3_CUSTOM_CONSTRUCTOR(id, function) id,
#include "as3_builtins/custom_constructors.inc"
#undef OSTREL_AS3_CUSTOM_CONSTRUCTOR
};

// One native method of the library: its ABC method number and the function
// that serves it. Sorted by method number.
struct NativeMethod {
  std::uint32_t method_index;
  NativeFunction function;
  std::string_view name;  // "flash.display::MovieClip/gotoAndPlay"
};

// The hooks of one class that has at least one. Sorted by class index.
struct ClassHooks {
  std::uint32_t class_index;
  Allocator allocator;
  CallHandler call_handler;
  CustomConstructor custom_constructor;
  std::string_view class_name;
};

// A private slot that natives read by number (slot index = slot id - 1).
struct PrivateSlot {
  std::uint32_t class_index;
  bool is_static;
  std::uint32_t slot_index;
  std::string_view class_name;
  std::string_view name;
};

// The packed library: an uncompressed SWF of version 19 with one DoAbc2 tag.
std::span<const std::uint8_t> library_movie();
// Numbers of methods and classes of the library's ABC block: the sizes of
// the engine's native method and class hook tables.
std::uint32_t method_count();
std::uint32_t class_count();

std::span<const NativeMethod> native_methods();
std::span<const ClassHooks> class_hooks();
// Method numbers of the natives that may be called directly, without an
// activation; sorted.
std::span<const std::uint32_t> fast_call_methods();
std::span<const PrivateSlot> private_slots();

}  // namespace as3_builtins
