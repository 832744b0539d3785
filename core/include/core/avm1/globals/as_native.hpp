#pragma once
// ASnative: the built-in shared natives by category number, and ASSetNative /
// ASSetNativeAccessor, which install lists of them on an object.
#include <optional>
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::as_native {

// The shared native of a category; none for a category without one.
std::optional<NativeMethod> category_native(std::int32_t category);

Result<Value> as_native(Activation& activation, Object this_object, std::span<const Value> args);
// Index 0 ASSetNative, 1 ASSetNativeAccessor.
Result<Value> set_native(Activation& activation, Object this_object, std::span<const Value> args, std::uint16_t index);

}  // namespace kestrune::avm1::globals::as_native
