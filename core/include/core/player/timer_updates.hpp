#pragma once
// A player update's turn of the timer queue: the clock moves, and what fell
// due runs through the script machines' hooks, each followed by the AVM1
// action queue.
#include <optional>

namespace kestrune {

struct UpdateContext;

// Advances the queue's clock by `dt_ms`, runs what fell due (at most
// Timers::kMaxCallbacksPerUpdate callbacks), and answers the milliseconds
// until the next entry falls due (none when the queue is empty).
std::optional<double> run_due_timers(UpdateContext& context, double dt_ms);

}  // namespace kestrune
