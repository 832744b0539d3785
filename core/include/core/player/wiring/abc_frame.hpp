#pragma once
// The ABC and SymbolClass tags of one frame of an AVM2 clip, run when the
// frame is first reached (by playing or by a goto): the ABC loads into the
// movie's domain, symbol classes bind to library characters, and scripts
// that ask for it are initialised at once. Each frame's tags run once.
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "core/display_object/display_object.hpp"

namespace kestrune::movie_clip {

// The error text of a DoAbc2 tag that cannot be read (the rest of the
// frame's tags are dropped); script errors are reported, not returned.
base::Result<void, std::string> run_abc_and_symbol_class(DisplayContext& ctx, DisplayObject clip,
                                                         std::uint16_t frame_index);

}  // namespace kestrune::movie_clip
