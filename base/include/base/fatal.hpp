#pragma once
// Broken invariants end the process: the message is logged (target "fatal") and
// written to the standard error stream, then the process aborts without unwinding.
#include <string_view>

namespace base {

[[noreturn]] void fatal(std::string_view message);

// For invariants that the type system cannot express.
#define OSTREL_UNREACHABLE() ::base::fatal("internal error: entered unreachable code")

}  // namespace base
