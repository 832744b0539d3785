#pragma once
// The single queue of everything scripts schedule by time (setInterval,
// setTimeout, flash.utils.Timer). Time is kept in microseconds so that delays
// in milliseconds and ticks in fractional milliseconds add up exactly. Every
// clock and due-time sum saturates, so no delay or tick length can wrap the
// queue's clock. The player runs what falls due (player/timer_updates.hpp).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/avm_string.hpp"
#include "gc/arena.hpp"

namespace kestrune {

inline constexpr std::string_view TIMER_LOG_TARGET = "kestrune_core::timer";

enum class TimerCallbackKind : std::uint8_t { Avm1Function, Avm1Method, Avm2Closure };

// What a timer runs. The script machines own the objects behind `target` (the
// function or object with its copied arguments) and run them through the
// player's engine hooks; the queue only decides when.
struct TimerCallback {
  TimerCallbackKind kind = TimerCallbackKind::Avm2Closure;
  // The function, the object, or the closure; an AVM2 closure may be absent
  // (the script passed null).
  std::optional<gc::Gc<gc::Object>> target{};
  // The method to call, for Avm1Method.
  std::optional<AvmString> method{};

  void trace(gc::Tracer& tracer) const {
    tracer.trace(target);
    if (method) tracer.trace(*method);
  }
};

struct QueuedTimer {
  TimerCallback callback;
  std::uint64_t due = 0;       // µs on the queue's clock
  std::uint64_t interval = 0;  // µs, at least 10,000
  std::int32_t id = 0;
  bool is_timeout = false;

  void trace(gc::Tracer& tracer) const { callback.trace(tracer); }
};

class Timers {
public:
  // The shortest interval, in milliseconds.
  static constexpr std::int32_t kMinDelayMs = 10;
  // Callbacks run by one update at most.
  static constexpr int kMaxCallbacksPerUpdate = 10;

  std::int32_t add_timer(TimerCallback callback, std::int32_t delay_ms, bool is_timeout);
  // Removes every entry with this id; an unknown id changes nothing.
  void remove_timer(std::int32_t id);
  // Requeues the timer with the new delay counted from now; false when the id
  // is no longer queued (its callback asked to be removed, or a script cleared
  // it), which logs and changes nothing.
  bool set_delay(std::int32_t id, std::int32_t delay_ms);
  // The steps of an update, between which the player runs the callbacks:
  // the clock moves by `dt_ms`;
  void advance_clock(double dt_ms);
  // the earliest entry, when it is due (none when nothing is);
  const QueuedTimer* due() const;
  // a backlog is left for the next update, which resumes just before the
  // earliest entry;
  void defer_backlog();
  // after the callback of `id` ran, its entry goes (a timeout, or `remove`)
  // or is queued for its next run, unless the callback already rescheduled
  // or removed it;
  void finish_run(std::int32_t id, bool remove);
  // and the answer: the milliseconds until the earliest entry falls due,
  // none when the queue is empty.
  std::optional<double> next_delay() const;

  std::optional<QueuedTimer> pop_earliest();
  const QueuedTimer* peek() const { return heap_.empty() ? nullptr : &heap_.front(); }
  std::size_t size() const { return heap_.size(); }
  std::uint64_t clock_us() const { return clock_; }

  void trace(gc::Tracer& tracer) const {
    for (const auto& timer : heap_) timer.trace(tracer);
  }

private:
  void push(QueuedTimer timer);
  static std::uint64_t interval_us(std::int32_t delay_ms);

  std::vector<QueuedTimer> heap_;  // a min-heap on `due`
  std::uint64_t clock_ = 0;
  std::int32_t last_id_ = 0;
};

}  // namespace kestrune
