/*
 * Runs work on threads it owns and joins, each paired with a shared flag that the thread sets once
 * its work returns. Each spawn first joins the finished threads, so they do not pile up.
 */
#include "morvath/renderer/svg/workers.hpp"

#include <algorithm>
#include <system_error>

namespace morvath::renderer::svg {

Workers& Workers::operator=(Workers&& other) noexcept {
  if (this != &other) {
    // Destroying a joinable std::thread terminates the program, so the old threads end before the
    // list is replaced.
    join_all();
    workers_ = std::move(other.workers_);
  }
  return *this;
}

Workers::~Workers() { join_all(); }

bool Workers::spawn(std::function<void()> work) {
  reap();
  auto done = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread thread([work = std::move(work), done] {
      work();
      done->store(true, std::memory_order_release);
    });
    workers_.push_back({std::move(thread), std::move(done)});
  } catch (const std::system_error&) {
    // No thread could be started, so the work has not run.
    return false;
  }
  return true;
}

void Workers::reap() {
  auto finished = std::stable_partition(workers_.begin(), workers_.end(), [](const Worker& worker) {
    return !worker.done->load(std::memory_order_acquire);
  });
  for (auto it = finished; it != workers_.end(); ++it) it->thread.join();
  workers_.erase(finished, workers_.end());
}

void Workers::join_all() {
  for (Worker& worker : workers_) {
    if (worker.thread.joinable()) worker.thread.join();
  }
  workers_.clear();
}

}  // namespace morvath::renderer::svg
