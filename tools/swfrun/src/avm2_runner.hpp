#pragma once
// The ActionScript 3 side of swfrun: the ABC blocks of a movie run in tag
// order in one domain, then the class the SymbolClass tag gives the root
// (symbol 0) is constructed when it is not a display class. The blocks run
// over the built-in library, loaded as a player's start-up loads it, in the
// stage domain; `trace` prints to standard output.
#include <memory>

#include "common/swf_movie.hpp"
#include "options.hpp"

namespace swfrun {

// Whether the movie carries ABC code (DoAbc or DoAbc2 tags).
bool has_abc(const std::shared_ptr<const kestrune::SwfMovie>& movie);

// Runs the movie's ABC; 0, or 1 when a script ended with an uncaught error.
int run_avm2(const Options& options, const std::shared_ptr<const kestrune::SwfMovie>& movie);

}  // namespace swfrun
