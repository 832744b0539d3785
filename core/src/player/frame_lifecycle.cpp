/*
 * Takes a frame through its phases by calling optional engine hooks in a fixed order and recording
 * the current phase in the context. The full AVM2 pass runs enter, construct, frame scripts and
 * exit, then goes back to Idle; the goto pass leaves out the enter step and puts back the phase it
 * interrupted. Both use the context's frame script queue, which the full pass drains and the goto
 * pass empties before it starts.
 */
#include "core/player/frame_lifecycle.hpp"

#include "base/log.hpp"
#include "core/runtime/trace_span.hpp"
#include "core/player/update_context.hpp"

namespace kestrune::frame_lifecycle {

namespace {

void step(UpdateContext& context, const EngineHooks::Step& hook) {
  if (hook) hook(context);
}

void broadcast(UpdateContext& context, std::string_view event) {
  if (context.hooks.broadcast_frame_event) context.hooks.broadcast_frame_event(context, event);
}

void run_frame_scripts(UpdateContext& context, bool goto_order) {
  if (context.hooks.run_frame_scripts) context.hooks.run_frame_scripts(context, goto_order);
}

// The hook decides alone when it is set. Without it the stage's movie decides, and a stage with no
// movie counts as not AVM2, which skips the whole pass.
bool stage_is_avm2(UpdateContext& context) {
  if (context.hooks.stage_is_avm2) return context.hooks.stage_is_avm2(context);
  const auto& movie = context.stage.movie;
  return movie != nullptr && movie->is_action_script_3();
}

}  // namespace

void run_all_phases_avm2(UpdateContext& context) {
  TraceSpan span("kestrune_core::frame_lifecycle", "run_all_phases_avm2");
  if (!stage_is_avm2(context)) return;
  const EngineHooks& hooks = context.hooks;

  context.phase = LifecyclePhase::Enter;
  step(context, hooks.enter_frame);
  context.phase = LifecyclePhase::Construct;
  step(context, hooks.construct_frame);
  broadcast(context, "frameConstructed");
  context.phase = LifecyclePhase::FrameScripts;
  run_frame_scripts(context, false);
  // Clips queued while draining run in the same loop.
  while (!context.frame_script_queue.empty()) {
    // Copied and popped before the script runs: a goto pass started by the script clears this
    // queue, and a pop afterwards could find it empty.
    const gc::Gc<gc::Object> clip = context.frame_script_queue.front();
    context.frame_script_queue.pop_front();
    if (hooks.run_queued_frame_script) hooks.run_queued_frame_script(context, clip);
  }
  context.phase = LifecyclePhase::Exit;
  broadcast(context, "exitFrame");
  step(context, hooks.dispatch_pending_load_events);
  step(context, hooks.dispatch_context3d_create);
  step(context, hooks.prune_unparented);
  context.phase = LifecyclePhase::Idle;
}

void run_goto_frame_phases(UpdateContext& context, std::span<const gc::Gc<gc::Object>> objects,
                           gc::Gc<gc::Object> clip) {
  const EngineHooks& hooks = context.hooks;
  // Movies of version 9 and older catch up on the next frame instead.
  if (hooks.skip_goto_phases && hooks.skip_goto_phases(context, clip)) return;

  // A goto may come in the middle of another phase, so that phase is saved here and restored at
  // the end.
  const LifecyclePhase previous = context.phase;
  context.frame_script_queue.clear();
  context.phase = LifecyclePhase::Construct;
  step(context, hooks.construct_frame);
  broadcast(context, "frameConstructed");
  context.phase = LifecyclePhase::FrameScripts;
  run_frame_scripts(context, true);
  if (hooks.run_object_frame_scripts) {
    for (const auto object : objects) hooks.run_object_frame_scripts(context, object);
  }
  context.phase = LifecyclePhase::Exit;
  broadcast(context, "exitFrame");
  step(context, hooks.dispatch_pending_load_events);
  step(context, hooks.prune_unparented);
  context.phase = previous;
}

}  // namespace kestrune::frame_lifecycle
