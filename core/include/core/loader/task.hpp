#pragma once
// The form every load takes: a lazily started task, polled by a
// single-threaded executor until it ends in nothing or a loader::Error.
// Nothing runs until the first poll; dropping a task unpolled or half-way
// releases whatever it holds (its request, its player handle, the roots that
// kept script objects alive for it).
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/fatal.hpp"
#include "base/result.hpp"
#include "core/loader/error.hpp"

namespace kestrune::loader {

inline constexpr std::string_view kLogTarget = "kestrune_core::loader";

// A value that is not there yet. poll() answers none while waiting and the
// value once; polling again after that is a broken invariant.
template <class T>
class Future {
public:
  using PollFn = std::move_only_function<std::optional<T>()>;

  Future() = default;
  explicit Future(PollFn poll) : poll_(std::move(poll)) {}
  // Yields `value` at the first poll.
  static Future ready(T value) {
    return Future([value = std::optional<T>(std::move(value))]() mutable { return std::move(value); });
  }

  std::optional<T> poll() {
    if (!poll_) [[unlikely]]
      base::fatal("a load step was polled after it completed");
    std::optional<T> out = poll_();
    if (out) poll_ = nullptr;  // what the step held goes with its completion
    return out;
  }
  // Whether there is a step still to complete.
  explicit operator bool() const { return static_cast<bool>(poll_); }

private:
  PollFn poll_;
};

using TaskResult = base::Result<void, Error>;
using LoaderTask = Future<TaskResult>;

// Wraps a task so that its error is logged: "Asynchronous error occurred: {}".
LoaderTask log_task_errors(LoaderTask task);

// Tells whether a task still exists: a load record keeps the token, the task
// the matching keeper; the token answers false once the task is gone, run to
// its end or dropped unrun.
class TaskLiveness {
public:
  class Keeper {
  public:
    Keeper(Keeper&&) = default;
    Keeper& operator=(Keeper&&) = default;

  private:
    friend class TaskLiveness;
    explicit Keeper(std::shared_ptr<bool> alive) : alive_(std::move(alive)) {}
    std::shared_ptr<bool> alive_;
  };
  static std::pair<TaskLiveness, Keeper> make() {
    auto alive = std::make_shared<bool>(true);
    return {TaskLiveness(alive), Keeper(alive)};
  }
  TaskLiveness() = default;
  bool alive() const { return !token_.expired(); }

private:
  explicit TaskLiveness(const std::shared_ptr<bool>& alive) : token_(alive) {}
  std::weak_ptr<bool> token_;
};

// A single-threaded task pool run by whoever owns it (the host, between
// frames, without the player locked). Spawners hold it weakly: a task spawned
// after the pool is gone is destroyed at once, unpolled.
class LocalExecutor {
public:
  class Spawner {
  public:
    Spawner() = default;
    // Queues the task; without a pool, destroys it here.
    void spawn(LoaderTask task) const;

  private:
    friend class LocalExecutor;
    explicit Spawner(std::weak_ptr<std::deque<LoaderTask>> queue) : queue_(std::move(queue)) {}
    std::weak_ptr<std::deque<LoaderTask>> queue_;
  };

  LocalExecutor() : incoming_(std::make_shared<std::deque<LoaderTask>>()) {}
  Spawner spawner() const { return Spawner(incoming_); }

  // Polls every waiting task once, tasks spawned meanwhile included; answers
  // how many are still waiting.
  std::size_t run_once();
  // Polls until every task has ended or none made progress in a whole round
  // of at most `max_rounds` rounds; answers how many are still waiting.
  std::size_t run_until_stalled(std::size_t max_rounds = 64);
  std::size_t pending() const { return incoming_->size() + waiting_.size(); }

private:
  std::shared_ptr<std::deque<LoaderTask>> incoming_;
  std::deque<LoaderTask> waiting_;
};

}  // namespace kestrune::loader
