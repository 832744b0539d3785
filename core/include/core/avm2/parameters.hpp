#pragma once
// Typed access to a native's arguments. Every call has already coerced each
// argument to its declared parameter type and filled defaults, so these only
// unwrap: a value of another kind is a broken invariant. The one check a
// script can see is a null where a non-null object is required (#2007).
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

struct ParametersExt {
  using Args = std::span<const Value>;

  static Result<Object> get_object_non_null(Context& cx, Args args, std::size_t i, std::string_view name);
  static std::optional<Object> get_object(Args args, std::size_t i);
  static std::optional<FunctionObject> get_function(Args args, std::size_t i);
  static bool get_bool(Args args, std::size_t i);
  static AvmString get_string(Args args, std::size_t i);
  static double get_f64(Args args, std::size_t i);
};

}  // namespace kestrune::avm2
