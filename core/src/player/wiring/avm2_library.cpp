#include "core/player/wiring/avm2_library.hpp"

#include "base/clock.hpp"
#include "core/avm2/context.hpp"
#include "core/player/update_context.hpp"

namespace kestrune::avm2 {

namespace {

void run_step(const EngineHooks::Step& step, UpdateContext& context) {
  if (step) step(context);
}

}  // namespace

void load_or_defer_library(UpdateContext& context, bool defer) {
  if (defer) {
    context.avm2.library_deferred = true;
    return;
  }
  run_step(context.hooks.load_builtins_avm2, context);
  // Start-up runs our own library on the system clock; movies' scripts
  // are timed by the player's (a virtual clock moves with every reading).
  context.avm2.time_limit.clock = &context.script_clock;
}

void load_deferred_library(UpdateContext& context) {
  Avm2& avm2 = context.avm2;
  if (!avm2.library_deferred) return;
  // Cleared first: the steps below make contexts of their own.
  avm2.library_deferred = false;
  ScriptTimeLimit& limit = avm2.time_limit;
  const ScriptTimeLimit running = limit;
  limit.clock = &base::SystemClock::instance();
  run_step(context.hooks.load_builtins_avm2, context);
  limit.clock = &context.script_clock;
  limit.update_start = running.update_start;
  limit.checks = running.checks;
  run_step(context.hooks.stage_post_instantiation, context);
}

}  // namespace kestrune::avm2
