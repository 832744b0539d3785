#pragma once
// A mutex that refuses to be taken again by the thread that holds it. The GPU
// objects it guards are built while it is held; a build that came back for the
// same lock would otherwise wait for itself forever.
#include <atomic>
#include <mutex>
#include <thread>

namespace render::gpu {

class GuardedMutex {
public:
  // `recursion_message` is the fatal text of a second lock by the holder.
  explicit GuardedMutex(const char* recursion_message) : message_(recursion_message) {}
  GuardedMutex(const GuardedMutex&) = delete;
  GuardedMutex& operator=(const GuardedMutex&) = delete;

  void lock();
  void unlock();

private:
  const char* message_;
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
};

}  // namespace render::gpu
