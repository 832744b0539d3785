#pragma once
// The clock-face movie stored in the program.
#include <cstdint>
#include <span>

namespace morvath::windows {

// Empty until the clock-face movie is built into the program.
std::span<const std::uint8_t> built_in_movie();

}  // namespace morvath::windows
