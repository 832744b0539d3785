/*
 * Wraps a mutex that remembers its owning thread, so relocking by that thread ends in base::fatal
 * with message_ rather than a deadlock.
 */
#include "render/gpu/guarded_mutex.hpp"

#include "base/fatal.hpp"

namespace render::gpu {

void GuardedMutex::lock() {
  const std::thread::id self = std::this_thread::get_id();
  if (owner_.load(std::memory_order_relaxed) == self) base::fatal(message_);
  mutex_.lock();
  owner_.store(self, std::memory_order_relaxed);
}

void GuardedMutex::unlock() {
  // Cleared while the mutex is still held; cleared after the release, it could wipe out the id of
  // the next owner.
  owner_.store(std::thread::id{}, std::memory_order_relaxed);
  mutex_.unlock();
}

}  // namespace render::gpu
