#pragma once
// The player's memory budget: how much its arena (objects and the buffers they
// own) may hold before the movie's scripts are stopped, and the line logged
// when that happens.
#include <cstddef>
#include <string>

namespace kestrune {

// Large enough for any real movie (the clock face lives in well under 30 MiB),
// small enough that a hostile one is stopped long before the machine feels it.
inline constexpr std::size_t kDefaultMemoryBudget = std::size_t{256} << 20;

// "A script in this movie used more than {} MiB and has been terminated."
std::string memory_budget_message(std::size_t budget_bytes);

}  // namespace kestrune
