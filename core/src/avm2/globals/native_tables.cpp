// The function tables of the built-in library's natives.
#include "core/avm2/globals/native_tables.hpp"

#include "core/avm2/context.hpp"

#include "as3_builtins/builtins.hpp"
#include "base/log.hpp"
#include "core/avm2/globals/array.hpp"
#include "core/avm2/globals/bitmap_data.hpp"
#include "core/avm2/globals/byte_array.hpp"
#include "core/avm2/globals/class.hpp"
#include "core/avm2/globals/date.hpp"
#include "core/avm2/globals/display.hpp"
#include "core/avm2/globals/display3d.hpp"
#include "core/avm2/globals/display_containers.hpp"
#include "core/avm2/globals/display_object.hpp"
#include "core/avm2/globals/display_object_filters.hpp"
#include "core/avm2/globals/error.hpp"
#include "core/avm2/globals/events.hpp"
#include "core/avm2/globals/external.hpp"
#include "core/avm2/globals/function.hpp"
#include "core/avm2/globals/geom.hpp"
#include "core/avm2/globals/graphics.hpp"
#include "core/avm2/globals/json.hpp"
#include "core/avm2/globals/loader.hpp"
#include "core/avm2/globals/media.hpp"
#include "core/avm2/globals/object.hpp"
#include "core/avm2/globals/pending.hpp"
#include "core/avm2/globals/refusing_hooks.hpp"
#include "core/avm2/globals/stage.hpp"
#include "core/avm2/globals/system.hpp"
#include "core/avm2/globals/text.hpp"
#include "core/avm2/globals/text_engine.hpp"
#include "core/avm2/globals/net.hpp"
#include "core/avm2/globals/local_connection.hpp"
#include "core/avm2/globals/shader.hpp"
#include "core/avm2/globals/socket.hpp"
#include "core/avm2/globals/timers.hpp"
#include "core/avm2/globals/toplevel.hpp"
#include "core/avm2/globals/utils.hpp"
#include "core/avm2/globals/q_name.hpp"
#include "core/avm2/globals/namespace.hpp"
#include "core/avm2/globals/xml.hpp"
#include "core/avm2/globals/xml_queries.hpp"
#include "core/avm2/globals/xml_changes.hpp"
#include "core/avm2/globals/flash_xml.hpp"
#include "core/avm2/globals/value_classes.hpp"
#include "core/avm2/globals/vector.hpp"
// Reflection and the engine-private helpers.
#include "core/avm2/globals/engine_private.hpp"
#include "core/avm2/globals/reflection.hpp"

namespace kestrune::avm2::globals {

// Generated lists of ids and C++ functions are expanded here into constant arrays, and
// builtin_native_tables uses the generated ids to spread those functions into tables indexed by
// method or by class. Callers can then go from an index straight to a function pointer, with null
// where nothing is registered. The arrays work only while each list keeps the order of its
// enumeration, since an id is used directly as an array position. Separately,
// report_pending_native logs a warning for a native without an implementation, once for each flag
// it is handed.
void report_pending_native(std::string_view name, std::atomic<bool>& reported) {
  // The exchange reads and sets the flag in one atomic step, so when several threads arrive
  // together just one of them sees false and logs.
  if (!reported.exchange(true))
    base::log::warn("kestrune_core::avm2::globals", "Native {} is not implemented yet", name);
}

namespace {

// In the order of the generated enumerations.
constexpr NativeMethod kNativeFunctions[] = {
#define OSTREL_AS3_NATIVE(id, function) static_cast<NativeMethod>(function),
#include "as3_builtins/native_functions.inc"
#undef OSTREL_AS3_NATIVE
};
// The null in front takes position 0, so id 0 means the class has no allocator and the listed
// functions start at 1. The function array above has no such slot: its first listed function is id
// 0.
constexpr Allocator kAllocators[] = {
    nullptr,
#define OSTREL_AS3_ALLOCATOR(id, function) static_cast<Allocator>(function),
#include "as3_builtins/allocators.inc"
#undef OSTREL_AS3_ALLOCATOR
};
constexpr NativeMethod kCallHandlers[] = {
    nullptr,
#define OSTREL_AS3_CALL_HANDLER(id, function) static_cast<NativeMethod>(function),
#include "as3_builtins/call_handlers.inc"
#undef OSTREL_AS3_CALL_HANDLER
};
// Position 0 is again the "none" entry. When a listed name is overloaded, the cast picks the
// overload with the native signature, and a function that does not fit fails to compile.
constexpr NativeMethod kCustomConstructors[] = {
    nullptr,
#define OSTREL_AS3_CUSTOM_CONSTRUCTOR(id, function) static_cast<NativeMethod>(function),
#include "as3_builtins/custom_constructors.inc"
#undef OSTREL_AS3_CUSTOM_CONSTRUCTOR
};

}  // namespace

NativeTables builtin_native_tables() {
  NativeTables tables;
  // Sized and cleared first, because the loop writes by index. A method that is not in the
  // generated list keeps its null.
  tables.methods.assign(as3_builtins::method_count(), nullptr);
  for (const as3_builtins::NativeMethod& n : as3_builtins::native_methods())
    tables.methods[n.method_index] = kNativeFunctions[static_cast<std::size_t>(n.function)];
  const std::size_t classes = as3_builtins::class_count();
  // The three hook tables have one entry per class and share the class index. Classes without a
  // hook record stay null in all of them.
  tables.allocators.assign(classes, nullptr);
  tables.call_handlers.assign(classes, nullptr);
  tables.custom_constructors.assign(classes, nullptr);
  for (const as3_builtins::ClassHooks& h : as3_builtins::class_hooks()) {
    // A record may set only some of the hooks; an id of 0 stores null for the others.
    tables.allocators[h.class_index] = kAllocators[static_cast<std::size_t>(h.allocator)];
    tables.call_handlers[h.class_index] = kCallHandlers[static_cast<std::size_t>(h.call_handler)];
    tables.custom_constructors[h.class_index] = kCustomConstructors[static_cast<std::size_t>(h.custom_constructor)];
  }
  const auto fast = as3_builtins::fast_call_methods();
  // The list is copied, so the returned tables hold their own elements.
  tables.fast_calls.assign(fast.begin(), fast.end());
  return tables;
}

}  // namespace kestrune::avm2::globals
