#pragma once
// The top-level functions of the library's global script.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::globals::toplevel {

// trace(...): the arguments' strings joined by spaces, to the trace output.
Result<Value> trace(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::toplevel
