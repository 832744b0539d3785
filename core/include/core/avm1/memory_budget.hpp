#pragma once
// AVM1's side of the player's memory budget (gc/budget.hpp): memory whose size
// a script chooses is asked for before it is taken, and a refusal is the error
// that stops the movie's scripts.
#include <cstddef>
#include <cstdint>

#include "core/avm1/context.hpp"
#include "core/avm1/error.hpp"

namespace kestrune::avm1 {

// May the script take `bytes` more? MemoryBudget when not.
Result<void> reserve_memory(Context& context, std::size_t bytes);
// The same for `count` elements of `element_size` bytes, with no overflow.
Result<void> reserve_elements(Context& context, std::uint64_t count, std::size_t element_size);
// May the script make a string of `units` code units? Asked before a string
// buffer is grown (the buffer counts itself once made): MemoryBudget when not.
Result<void> check_string_fits(Context& context, std::uint64_t units);
// MemoryBudget once the budget has been passed (by a refusal, or by the
// objects scripts made): polled with the script clock.
Result<void> check_memory_budget(const Context& context);
// The error of a run the system allocator failed (std::bad_alloc): the
// budget is marked passed, so the scripts stop as they do at the budget.
Error out_of_system_memory(Context& context);

}  // namespace kestrune::avm1
