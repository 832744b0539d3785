#include "morvath_windows/built_in_movie.hpp"

namespace morvath::windows {

std::span<const std::uint8_t> built_in_movie() { return {}; }

}  // namespace morvath::windows
