#include "core/loader/task.hpp"

#include "base/log.hpp"

namespace kestrune::loader {

LoaderTask log_task_errors(LoaderTask task) {
  return LoaderTask([task = std::move(task)]() mutable -> std::optional<TaskResult> {
    std::optional<TaskResult> out = task.poll();
    if (out && !*out) {
      base::log::error(kLogTarget, "Asynchronous error occurred: {}", out->error().text());
      return TaskResult{};
    }
    return out;
  });
}

void LocalExecutor::Spawner::spawn(LoaderTask task) const {
  if (auto queue = queue_.lock()) queue->push_back(std::move(task));
  // Otherwise the task ends here, with this call, never polled.
}

std::size_t LocalExecutor::run_once() {
  for (auto& task : *incoming_) waiting_.push_back(std::move(task));
  incoming_->clear();
  const std::size_t count = waiting_.size();
  for (std::size_t i = 0; i < count; ++i) {
    LoaderTask task = std::move(waiting_.front());
    waiting_.pop_front();
    // A task may spawn others: they land in `incoming_` and wait for the
    // next round.
    if (!task.poll()) waiting_.push_back(std::move(task));
  }
  return pending();
}

std::size_t LocalExecutor::run_until_stalled(std::size_t max_rounds) {
  for (std::size_t round = 0; round < max_rounds && pending() > 0; ++round) {
    const std::size_t before = pending();
    if (run_once() >= before && incoming_->empty()) break;
  }
  return pending();
}

}  // namespace kestrune::loader
