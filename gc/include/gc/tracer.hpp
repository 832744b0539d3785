#pragma once
// The visitor that Object::trace receives. `tracer.trace(x)` visits x, whatever
// x is:
//   - a handle (Gc, GcCell): the object it points to is kept alive;
//   - a GcWeak: nothing (weak handles never keep their target alive);
//   - a type with a member `void trace(gc::Tracer&) const`: that member is called
//     (structs that group handles, DynamicRootSet, the arena's root);
//   - std::optional, std::variant, std::pair, std::tuple, std::unique_ptr and every
//     range (vectors, arrays, deques, std and absl maps and sets, ordered maps):
//     each element, key and value in turn;
//   - numbers, enums, bools, std::string and types declared with gc::no_trace:
//     nothing.
// Any other type is a compile-time error, so a field whose tracing was forgotten
// for its type cannot slip through as a silent no-op.
//
// A type that holds no handles but is not covered above opts out with
//   template <> inline constexpr bool gc::no_trace<MyType> = true;
// and a type that cannot have a member function (a library type that holds
// handles) specializes gc::Trace:
//   template <> struct gc::Trace<Lib> { static void trace(gc::Tracer&, const Lib&); };
//
// Marking never recurses on the C++ stack: visiting a handle only marks the
// object and pushes it on the collector's gray stack, so a list a million links
// long is as safe to trace as a single object.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "gc/object.hpp"

namespace gc {

// Types whose values hold no handles; specialize to add your own.
template <class T>
inline constexpr bool no_trace = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::nullptr_t> ||
                                 std::is_same_v<T, std::monostate>;
template <class C, class Tr, class A>
inline constexpr bool no_trace<std::basic_string<C, Tr, A>> = true;
template <class C, class Tr>
inline constexpr bool no_trace<std::basic_string_view<C, Tr>> = true;

// Tracing for types that cannot carry a member trace; specialize with
// `static void trace(Tracer&, const T&)`.
template <class T>
struct Trace;

class Tracer;

namespace detail {
template <class T>
concept HasMemberTrace = requires(const T& value, Tracer& tracer) {
  value.trace(tracer);
};
template <class T>
concept HasTraceSpecialization = requires(const T& value, Tracer& tracer) {
  Trace<T>::trace(tracer, value);
};
template <class T>
inline constexpr bool dependent_false = false;

template <class T>
constexpr bool is_noop_trace();
}  // namespace detail

class Tracer {
public:
  Tracer(const Tracer&) = delete;
  Tracer& operator=(const Tracer&) = delete;

  template <class T>
  void trace(const T& value) {
    using U = std::remove_cv_t<T>;
    if constexpr (detail::HasMemberTrace<U>) {
      value.trace(*this);
    } else if constexpr (detail::HasTraceSpecialization<U>) {
      Trace<U>::trace(*this, value);
    } else if constexpr (detail::is_noop_trace<U>()) {
      // holds no handles
    } else if constexpr (std::ranges::input_range<const U>) {
      for (const auto& element : value) trace(element);
    } else {
      static_assert(detail::dependent_false<U>,
                    "this type cannot be traced: give it `void trace(gc::Tracer&) const`, "
                    "declare gc::no_trace<T>, or specialize gc::Trace<T>");
    }
  }

  // Marks one object alive. Handles call this; engine code rarely needs it
  // directly (a raw `const Object*` owner field is the one common case).
  void trace_object(const Object& object) {
    if (!object.gc_marked_) {
      object.gc_marked_ = 1;
      gray_->push_back(&object);
    }
  }

  // Reports memory the object being traced owns outside the arena (its string
  // units, its element storage), which then counts against the arena's budget
  // until the next collection. Each owner reports its own buffers once.
  void count_external(std::size_t bytes) { *external_ += bytes; }

private:
  friend class Heap;
  Tracer(std::vector<const Object*>& gray, std::size_t& external) : gray_(&gray), external_(&external) {}
  std::vector<const Object*>* gray_;
  std::size_t* external_;
};

namespace detail {
// Whether tracing a T can be skipped at compile time (so a std::string or a
// vector of numbers costs nothing to "trace").
template <class T>
constexpr bool is_noop_trace() {
  if constexpr (HasMemberTrace<T> || HasTraceSpecialization<T>) {
    return false;
  } else if constexpr (no_trace<T>) {
    return true;
  } else if constexpr (std::ranges::input_range<const T>) {
    return is_noop_trace<std::remove_cvref_t<std::ranges::range_reference_t<const T>>>();
  } else {
    return false;
  }
}
}  // namespace detail

// ----- standard wrappers -----

template <class T>
struct Trace<std::optional<T>> {
  static void trace(Tracer& tracer, const std::optional<T>& value) {
    if constexpr (!detail::is_noop_trace<T>()) {
      if (value) tracer.trace(*value);
    }
  }
};

template <class T, class D>
struct Trace<std::unique_ptr<T, D>> {
  static void trace(Tracer& tracer, const std::unique_ptr<T, D>& value) {
    if constexpr (!detail::is_noop_trace<T>()) {
      if (value) tracer.trace(*value);
    }
  }
};

template <class A, class B>
struct Trace<std::pair<A, B>> {
  static void trace(Tracer& tracer, const std::pair<A, B>& value) {
    tracer.trace(value.first);
    tracer.trace(value.second);
  }
};

template <class... Ts>
struct Trace<std::tuple<Ts...>> {
  static void trace(Tracer& tracer, const std::tuple<Ts...>& value) {
    std::apply([&](const auto&... items) { (tracer.trace(items), ...); }, value);
  }
};

template <class... Ts>
struct Trace<std::variant<Ts...>> {
  static void trace(Tracer& tracer, const std::variant<Ts...>& value) {
    std::visit([&](const auto& item) { tracer.trace(item); }, value);
  }
};

}  // namespace gc
