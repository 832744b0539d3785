#pragma once
// Where a program keeps what the GPU layer compiled, so that its next start
// skips the shader compiler and the driver's pipeline compilation.
#include <string>
#include <string_view>

namespace gpu {

// The per-user cache folder of `application`: $XDG_CACHE_HOME/<application>,
// or ~/.cache/<application> when that is unset or not absolute; empty when
// neither can be found (no cache is then kept).
std::string user_cache_folder(std::string_view application);

}  // namespace gpu
