// The AVM2 machine's steps of a player.
#include "core/avm2/player_hooks.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/player/update_context.hpp"

namespace kestrune::avm2 {

namespace {

// Runs within an update: the time limit begins here, before any library code can run.
void load_builtins_avm2(UpdateContext& context) {
  Avm2& avm2 = context.avm2;
  LogBackend& log = context.log;
  // The trace callback holds a reference to the log, so the log must live as long as the callback
  // stays set.
  avm2.trace_output = [&log](std::string_view line) { log.avm_trace(line); };
  avm2.time_limit.begin_update();
  Context cx{context.mc, context.strings, avm2, avm2.builtins_domain, false, false};
  globals::load_builtins(cx);
}

}  // namespace

void install_player_hooks(EngineHooks& hooks) {
  // A hook that is already set is kept.
  if (!hooks.load_builtins_avm2) hooks.load_builtins_avm2 = load_builtins_avm2;
}

}  // namespace kestrune::avm2
