#include "core/player/timers.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "core/runtime/numeric.hpp"
#include "core/player/uncaught_error.hpp"
#include "core/player/update_context.hpp"

namespace kestrune {

namespace {

constexpr std::string_view kTarget = "kestrune_core::timer";
constexpr std::uint64_t kPullBackUs = 100;
constexpr std::string_view kNullClosureError =
    "TypeError: Error #1009: Cannot access a property or method of a null object reference.";

// std::push_heap builds a max-heap; this order puts the earliest due first.
struct LaterDue {
  bool operator()(const QueuedTimer& a, const QueuedTimer& b) const { return a.due > b.due; }
};

// Runs one callback; true when it asked to be removed.
bool run_callback(UpdateContext& context, const TimerCallback& callback,
                  const std::optional<gc::Gc<gc::Object>>& root_clip) {
  const EngineHooks& hooks = context.hooks;
  switch (callback.kind) {
    case TimerCallbackKind::Avm1Method:
      if (callback.target && hooks.avm1_timer_target_removed &&
          hooks.avm1_timer_target_removed(context, *callback.target)) {
        return true;
      }
      [[fallthrough]];
    case TimerCallbackKind::Avm1Function: {
      if (!root_clip) {
        base::log::warn(kTarget, "Skipping AVM1 timer as there's no root");
        return false;
      }
      if (hooks.call_avm1_timer) {
        if (auto result = hooks.call_avm1_timer(context, *root_clip, callback); !result) {
          base::log::error(kTarget, "Unhandled AVM1 error in timer callback: {}", result.error());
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
      return *result;
    }
  }
  return false;
}

}  // namespace

std::uint64_t Timers::interval_us(std::int32_t delay_ms) {
  return static_cast<std::uint64_t>(std::max(delay_ms, kMinDelayMs)) * 1000u;
}

void Timers::push(QueuedTimer timer) {
  heap_.push_back(std::move(timer));
  std::push_heap(heap_.begin(), heap_.end(), LaterDue{});
}

std::optional<QueuedTimer> Timers::pop_earliest() {
  if (heap_.empty()) return std::nullopt;
  std::pop_heap(heap_.begin(), heap_.end(), LaterDue{});
  QueuedTimer timer = std::move(heap_.back());
  heap_.pop_back();
  return timer;
}

std::int32_t Timers::add_timer(TimerCallback callback, std::int32_t delay_ms, bool is_timeout) {
  // Wraps at the end of the 32-bit range instead of overflowing.
  last_id_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(last_id_) + 1u);
  const std::uint64_t interval = interval_us(delay_ms);
  push(QueuedTimer{std::move(callback), numeric::saturating_add(clock_, interval), interval, last_id_, is_timeout});
  return last_id_;
}

void Timers::remove_timer(std::int32_t id) {
  const auto removed = std::erase_if(heap_, [id](const QueuedTimer& t) { return t.id == id; });
  if (removed != 0) std::make_heap(heap_.begin(), heap_.end(), LaterDue{});
}

void Timers::set_delay(std::int32_t id, std::int32_t delay_ms) {
  auto it = std::find_if(heap_.begin(), heap_.end(), [id](const QueuedTimer& t) { return t.id == id; });
  if (it == heap_.end()) {
    // A callback that returned true removed its own entry; a Timer that is
    // still told of a new delay then has nothing to change.
    base::log::debug(kTarget, "Changing delay of timer {} that is no longer queued", id);
    return;
  }
  QueuedTimer timer = std::move(*it);
  heap_.erase(it);
  std::make_heap(heap_.begin(), heap_.end(), LaterDue{});
  timer.interval = interval_us(delay_ms);
  timer.due = numeric::saturating_add(clock_, timer.interval);
  push(std::move(timer));
}

std::optional<double> Timers::update_timers(UpdateContext& context, double dt_ms) {
  Timers& self = context.timers;
  self.clock_ = numeric::saturating_add(self.clock_, numeric::saturating_u64(dt_ms * 1000.0));
  if (self.heap_.empty()) return std::nullopt;

  const std::optional<gc::Gc<gc::Object>> root_clip =
      context.hooks.root_clip ? context.hooks.root_clip(context) : std::nullopt;
  for (int run = 0;; ++run) {
    if (self.heap_.empty() || self.heap_.front().due >= self.clock_) break;
    if (run == kMaxCallbacksPerUpdate) {
      // The backlog is not caught up at once: the next update resumes just
      // before the next due entry.
      self.clock_ = numeric::saturating_sub(self.heap_.front().due, kPullBackUs);
      break;
    }
    const std::int32_t id = self.heap_.front().id;
    const TimerCallback callback = self.heap_.front().callback;
    const bool remove = run_callback(context, callback, root_clip);
    if (context.hooks.run_actions) context.hooks.run_actions(context);

    if (self.heap_.empty() || self.heap_.front().id != id) continue;  // the callback rescheduled or removed it
    if (remove || self.heap_.front().is_timeout) {
      self.pop_earliest();
    } else {
      QueuedTimer timer = *self.pop_earliest();
      timer.due = numeric::saturating_add(timer.due, timer.interval);
      self.push(std::move(timer));
    }
  }
  if (self.heap_.empty()) return std::nullopt;
  return static_cast<double>(self.heap_.front().due - std::min(self.heap_.front().due, self.clock_)) / 1000.0;
}

}  // namespace kestrune
