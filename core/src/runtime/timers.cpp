/*
 * Keeps script timers in a heap ordered by due time, against a clock in microseconds. The caller
 * advances the clock, takes the timer from due(), runs its callback and reports to finish_run(),
 * which drops the timer or sets its next due time. The timer stays queued while its callback runs,
 * so the callback can change or remove it by id.
 */
#include "core/runtime/timers.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "core/runtime/numeric.hpp"

namespace kestrune {

namespace {

constexpr std::uint64_t kPullBackUs = 100;

// std::push_heap builds a max-heap; this order puts the earliest due first.
struct LaterDue {
  bool operator()(const QueuedTimer& a, const QueuedTimer& b) const { return a.due > b.due; }
};

}  // namespace

std::uint64_t Timers::interval_us(std::int32_t delay_ms) {
  // The minimum is applied before the cast, because a negative delay cast to unsigned would become
  // a huge interval.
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
  // Erasing from the middle breaks the heap order, so it is rebuilt.
  if (removed != 0) std::make_heap(heap_.begin(), heap_.end(), LaterDue{});
}

bool Timers::set_delay(std::int32_t id, std::int32_t delay_ms) {
  auto it = std::find_if(heap_.begin(), heap_.end(), [id](const QueuedTimer& t) { return t.id == id; });
  if (it == heap_.end()) {
    // A callback that returned true removed its own entry; a Timer that is
    // still told of a new delay then has nothing to change.
    base::log::debug(TIMER_LOG_TARGET, "Changing delay of timer {} that is no longer queued", id);
    return false;
  }
  QueuedTimer timer = std::move(*it);
  heap_.erase(it);
  std::make_heap(heap_.begin(), heap_.end(), LaterDue{});
  timer.interval = interval_us(delay_ms);
  // The new delay counts from the current clock, not from the old due time.
  timer.due = numeric::saturating_add(clock_, timer.interval);
  push(std::move(timer));
  return true;
}

void Timers::advance_clock(double dt_ms) {
  clock_ = numeric::saturating_add(clock_, numeric::saturating_u64(dt_ms * 1000.0));
}

const QueuedTimer* Timers::due() const {
  // A timer due exactly at clock_ is not yet due. The returned pointer refers into the heap, so a
  // push or removal can invalidate it.
  if (heap_.empty() || heap_.front().due >= clock_) return nullptr;
  return &heap_.front();
}

void Timers::defer_backlog() {
  // With the earliest timer due at 5000 the clock is set to 4900, so nothing is due until more
  // than 100 us have passed. Due times stay unchanged.
  if (!heap_.empty()) clock_ = numeric::saturating_sub(heap_.front().due, kPullBackUs);
}

void Timers::finish_run(std::int32_t id, bool remove) {
  if (heap_.empty() || heap_.front().id != id) return;  // the callback rescheduled or removed it
  if (remove || heap_.front().is_timeout) {
    pop_earliest();
  } else {
    QueuedTimer timer = *pop_earliest();
    // Counts from the previous due time so that late runs don't add drift: due at 1000 with
    // interval 500 and run at 1700, the timer is next due at 1500.
    timer.due = numeric::saturating_add(timer.due, timer.interval);
    push(std::move(timer));
  }
}

std::optional<double> Timers::next_delay() const {
  if (heap_.empty()) return std::nullopt;
  // Subtracting the smaller value keeps the unsigned difference from wrapping; an overdue timer
  // gives 0.
  return static_cast<double>(heap_.front().due - std::min(heap_.front().due, clock_)) / 1000.0;
}

}  // namespace kestrune
