#pragma once
// The clock-face movie stored in the program.
#include <cstdint>
#include <span>

namespace morvath::windows {

// The built-in clock face: a zlib-compressed SWF of version 7, assembled at
// build time from morvath-windows/assets/clock/clock_face.swfasm.
std::span<const std::uint8_t> built_in_movie();

}  // namespace morvath::windows
