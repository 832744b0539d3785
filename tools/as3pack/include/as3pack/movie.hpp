#pragma once
// The SWF files around the library: the ABC block that the optimizer wrote,
// and the packed library movie the engine stores.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "swf/types.hpp"

namespace as3pack {

// The one DoAbc2 (or DoAbc) block of a movie; any other count is an error.
base::Result<std::vector<std::uint8_t>, std::string> extract_abc(swf::Bytes movie);

// An uncompressed SWF of version 19: an empty frame rectangle, frame rate 1,
// no frames, one DoAbc2 tag (flags 1, empty name) holding `abc`, then End.
std::vector<std::uint8_t> write_library_movie(const std::vector<std::uint8_t>& abc);

}  // namespace as3pack
