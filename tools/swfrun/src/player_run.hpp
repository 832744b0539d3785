#pragma once
// Runs a movie in a real player, headless: the player is built on the virtual
// clock with a log backend that prints traces on standard output and script
// warnings on standard error, and is stepped one frame at a time.
#include <memory>

#include "common/swf_movie.hpp"
#include "options.hpp"

namespace swfrun {

// The exit status of the run.
int run_in_player(const Options& options, std::shared_ptr<const kestrune::SwfMovie> movie);

}  // namespace swfrun
