#pragma once
// When a player loads the AVM2 built-in library. Most of a movie without AS3
// never needs it, and loading it is the largest part of making a player, so
// such a player loads it on the first AVM2 context any step makes (an AVM1
// movie can still bring AS3 content in later). Every way into the machine
// makes a context first (player_context), so that one gate serves them all.

namespace kestrune {
struct UpdateContext;
}

namespace kestrune::avm2 {

// At the player's build: the library and the stage's AS3 object now, or,
// with `defer`, at the first entry.
void load_or_defer_library(UpdateContext& context, bool defer);

// The gate: loads a deferred library (once) and makes the stage's AS3
// object, within the running update. The update's script time limit goes
// on as before: loading runs on the system clock, as at build.
void load_deferred_library(UpdateContext& context);

}  // namespace kestrune::avm2
