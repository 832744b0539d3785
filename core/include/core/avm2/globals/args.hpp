#pragma once
// Reading a native's arguments by position.

#include <cstddef>
#include <span>

#include "core/avm2/value.hpp"

namespace kestrune::avm2::globals {

// Argument `i`, or undefined when the call passed fewer.
inline Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value(); }

}  // namespace kestrune::avm2::globals
