#pragma once
// Natives whose work a script can make huge (an array method over a length of
// 2^31 - 1, a sort whose comparison never settles) count their steps the way
// the interpreter counts actions, so they meet the same script time limit
// and end with ExecutionTimeout instead of holding the player.
#include <cstdint>

#include "core/avm1/error.hpp"

namespace kestrune::avm1 {
class Activation;
}

namespace kestrune::avm1::globals {

// One step of a long native loop: every 2000th step reads the clock.
Result<void> count_step(Activation& activation);

}  // namespace kestrune::avm1::globals
