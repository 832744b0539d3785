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
#define OSTREL_PENDING_NATIVES(X) \
  X(toplevel, encode_uri) X(toplevel, encode_uri_component) X(toplevel, decode_uri) \
  X(toplevel, decode_uri_component) X(toplevel, escape) X(toplevel, unescape) X(toplevel, is_xml_name) \
  X(toplevel, is_finite) X(toplevel, is_nan) X(toplevel, parse_float) X(toplevel, parse_int) \
  X(namespace_, get_prefix) X(namespace_, get_uri) \
  X(q_name, get_local_name) X(q_name, get_uri) X(q_name, to_string) \
  X(xml, _init) X(xml, to_string) X(xml, to_xml_string) X(xml, local_name) X(xml, length_of_one) \
  X(xml_list, _init) X(xml_list, length) X(xml_list, to_xml_string) X(xml_list, to_string) \
  X(as3::vec::vector_double, get_length) X(as3::vec::vector_double, set_length) \
  X(as3::vec::vector_double, get_fixed) X(as3::vec::vector_double, set_fixed) \
  X(as3::vec::vector_double, push) X(as3::vec::vector_double, pop) \
  X(as3::vec::vector_int, get_length) X(as3::vec::vector_int, set_length) \
  X(as3::vec::vector_int, get_fixed) X(as3::vec::vector_int, set_fixed) \
  X(as3::vec::vector_int, push) X(as3::vec::vector_int, pop) \
  X(as3::vec::vector_uint, get_length) X(as3::vec::vector_uint, set_length) \
  X(as3::vec::vector_uint, get_fixed) X(as3::vec::vector_uint, set_fixed) \
  X(as3::vec::vector_uint, push) X(as3::vec::vector_uint, pop) \
  X(as3::vec::vector_object, get_length) X(as3::vec::vector_object, set_length) \
  X(as3::vec::vector_object, get_fixed) X(as3::vec::vector_object, set_fixed) \
  X(as3::vec::vector_object, push) X(as3::vec::vector_object, pop) \
  X(date, _init) X(date, parse) X(date, get_time) X(date, get_full_year) X(date, set_full_year) \
  X(flash::utils, get_timer) X(flash::geom::point, interpolate) \
  X(flash::display::graphics, begin_fill) X(flash::display::graphics, end_fill) \
  X(flash::display::graphics, line_to) X(flash::display::graphics, move_to) \
  X(flash::display::graphics, clear) X(flash::display::graphics, cubic_curve_to) \
  /* call handlers and constructors */ \
  X(q_name, call_handler) X(xml, call_handler) X(xml_list, call_handler) X(vector, call_handler) \
  X(date, call_handler) X(namespace_, construct) X(q_name, construct)

#define OSTREL_PENDING_ALLOCATORS(X) \
  X(xml, allocate) X(xml_list, allocate) X(vector, allocate) X(date, allocate)
// clang-format on

#define OSTREL_PENDING_NATIVE(ns, fn) \
  namespace ns {                      \
  inline constexpr NativeMethod fn = &pending_native<#ns "::" #fn>; \
  }
OSTREL_PENDING_NATIVES(OSTREL_PENDING_NATIVE)
#undef OSTREL_PENDING_NATIVE

#define OSTREL_PENDING_ALLOCATOR(ns, fn) \
  namespace ns {                         \
  inline constexpr Allocator fn = &pending_allocator<#ns "::" #fn>; \
  }
OSTREL_PENDING_ALLOCATORS(OSTREL_PENDING_ALLOCATOR)
#undef OSTREL_PENDING_ALLOCATOR

}  // namespace kestrune::avm2::globals
