#pragma once
// The worker threads of one SVG face. Every thread is joined before its owner
// goes, so that no worker outlives the device and pipelines it shares; finished
// threads are joined as the owner notices them, without waiting.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace morvath::renderer::svg {

class Workers {
public:
  Workers() = default;
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  Workers(Workers&&) noexcept = default;
  Workers& operator=(Workers&& other) noexcept;
  ~Workers();

  // Runs `work` on a new thread. False when the thread could not be started.
  bool spawn(std::function<void()> work);
  // Joins the threads that have finished; never waits for a running one.
  void reap();
  // Waits for every thread.
  void join_all();

private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Worker> workers_;
};

}  // namespace morvath::renderer::svg
