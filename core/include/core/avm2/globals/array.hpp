#pragma once
// The Array natives start-up and the library's own code need: instances get
// an array record from `new Array` on, and their length.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::array {

inline constexpr Allocator allocate = &ArrayObject::allocator;
Result<Value> get_length(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::array
