#pragma once
// Members of the built-in library whose natives are not written yet. Each
// reports itself once (a warning naming it) and gives a neutral value:
// undefined for methods and hooks, a plain object for allocators. Writing a
// native means deleting its line here and declaring the real function in its
// class's header.
#include <atomic>
#include <cstddef>
#include <span>

#include "base/log.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals {

template <std::size_t N>
struct PendingName {
  char text[N];
  consteval PendingName(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

void report_pending_native(std::string_view name, std::atomic<bool>& reported);

template <PendingName Name>
Result<Value> pending_native(Context&, Value, std::span<const Value>) {
  static std::atomic<bool> reported{false};
  report_pending_native(Name.text, reported);
  return Value();
}

template <PendingName Name>
Result<avm2::Object> pending_allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  static std::atomic<bool> reported{false};
  report_pending_native(Name.text, reported);
  return ScriptObject::allocator(cx, class_object);
}

// clang-format off
#define OSTREL_PENDING_NATIVES(X)

#define OSTREL_PENDING_ALLOCATORS(X)
// clang-format on

#define OSTREL_PENDING_NATIVE(ns, fn)                               \
  namespace ns {                                                    \
  inline constexpr NativeMethod fn = &pending_native<#ns "::" #fn>; \
  }
OSTREL_PENDING_NATIVES(OSTREL_PENDING_NATIVE)
#undef OSTREL_PENDING_NATIVE

#define OSTREL_PENDING_ALLOCATOR(ns, fn)                            \
  namespace ns {                                                    \
  inline constexpr Allocator fn = &pending_allocator<#ns "::" #fn>; \
  }
OSTREL_PENDING_ALLOCATORS(OSTREL_PENDING_ALLOCATOR)
#undef OSTREL_PENDING_ALLOCATOR

}  // namespace kestrune::avm2::globals
