#include "morvath_windows/built_in_movie.hpp"

namespace morvath::windows {

namespace {

// The clock-face movie, assembled at build time from
// morvath-windows/assets/clock/clock_face.swfasm (see ClockMovie.cmake there).
constexpr std::uint8_t kClockFace[] = {
#include "clock_face_bytes.inc"
};

}  // namespace

std::span<const std::uint8_t> built_in_movie() { return kClockFace; }

}  // namespace morvath::windows
