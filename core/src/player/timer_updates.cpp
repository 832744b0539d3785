/*
 * Runs the timers that are due in an update and returns the delay until the next one. The clock is
 * advanced first; then due timers are taken one by one, each callback going through the hook for
 * its kind, followed by the queued actions and the timer's own bookkeeping. An error in a callback
 * is reported and the loop goes on.
 */
#include "core/player/timer_updates.hpp"

#include "base/log.hpp"
#include "core/player/uncaught_error.hpp"
#include "core/player/update_context.hpp"
#include "core/runtime/timers.hpp"

namespace kestrune {

namespace {

constexpr std::string_view kNullClosureError =
    "TypeError: Error #1009: Cannot access a property or method of a null object reference.";

// Runs one callback; true when it asked to be removed.
bool run_callback(UpdateContext& context, const TimerCallback& callback,
                  const std::optional<gc::Gc<gc::Object>>& root_clip) {
  const EngineHooks& hooks = context.hooks;
  switch (callback.kind) {
    case TimerCallbackKind::Avm1Method:
      // A method timer whose target is gone is removed without a call; otherwise it runs just as a
      // function timer does.
      if (callback.target && hooks.avm1_timer_target_removed &&
          hooks.avm1_timer_target_removed(context, *callback.target)) {
        return true;
      }
      [[fallthrough]];
    case TimerCallbackKind::Avm1Function: {
      if (!root_clip) {
        base::log::warn(TIMER_LOG_TARGET, "Skipping AVM1 timer as there's no root");
        return false;
      }
      if (hooks.call_avm1_timer) {
        if (auto result = hooks.call_avm1_timer(context, *root_clip, callback); !result) {
          base::log::error(TIMER_LOG_TARGET, "Unhandled AVM1 error in timer callback: {}", result.error());
        }
      }
      return false;
    }
    case TimerCallbackKind::Avm2Closure: {
      if (!callback.target) {
        avm2_uncaught_error(context, kNullClosureError, "Error in AVM2 timer callback");
        return false;
      }
      if (!hooks.call_avm2_timer) return false;
      auto result = hooks.call_avm2_timer(context, callback);
      if (!result) {
        avm2_uncaught_error(context, result.error(), "Error in AVM2 timer callback");
        return false;
      }
      // The hook's answer decides whether the timer is removed; the error paths above keep it.
      return *result;
    }
  }
  return false;
}

}  // namespace

std::optional<double> run_due_timers(UpdateContext& context, double dt_ms) {
  Timers& timers = context.timers;
  timers.advance_clock(dt_ms);
  if (timers.size() == 0) return std::nullopt;

  const std::optional<gc::Gc<gc::Object>> root_clip = context.hooks.root_clip ? context.hooks.root_clip(context)
                                                                              : std::nullopt;
  for (int run = 0;; ++run) {
    const QueuedTimer* due = timers.due();
    if (!due) break;
    // The count starts at 0, so exactly kMaxCallbacksPerUpdate callbacks run before the rest is
    // put off.
    if (run == Timers::kMaxCallbacksPerUpdate) {
      // The backlog is not caught up at once.
      timers.defer_backlog();
      break;
    }
    // Copied out first, since the callback may change the timer queue and leave the pointer stale.
    const std::int32_t id = due->id;
    const TimerCallback callback = due->callback;
    const bool remove = run_callback(context, callback, root_clip);
    if (context.hooks.run_actions) context.hooks.run_actions(context);
    timers.finish_run(id, remove);
  }
  return timers.next_delay();
}

}  // namespace kestrune
