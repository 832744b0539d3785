/*
 * Makes large memory ranges resident on a background thread. `request` trims a range to whole
 * pages and queues it, `run` populates one range at a time outside the lock, and `forget` drops an
 * owner's ranges and waits for one in progress. One mutex guards the queue, the flags and
 * `running_`.
 */
#include "page_prefault.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "base/log.hpp"

// Linux 5.14; older C library headers lack the name.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace gpu::detail {

PagePrefault::~PagePrefault() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void PagePrefault::request(const void* owner, void* address, std::size_t bytes) {
  if (bytes < kMinimumBytes || address == nullptr) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(address);
  // The start is rounded up and the end down: with 4096-byte pages, 5000 to 20000 becomes 8192 to
  // 16384.
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t end = (begin + bytes) / page * page;
  if (end <= first) return;
  {
    std::lock_guard lock(mutex_);
    if (unsupported_ || stopping_) return;
    queue_.push_back({owner, reinterpret_cast<void*>(first), end - first});
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

void PagePrefault::forget(const void* owner) {
  std::unique_lock lock(mutex_);
  std::erase_if(queue_, [&](const Range& range) { return range.owner == owner; });
  done_.wait(lock, [&] { return running_ != owner; });
}

void PagePrefault::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    const Range range = queue_.front();
    queue_.pop_front();
    // Set before the lock is released, so that `forget` sees a range that has left the queue but
    // is still in use.
    running_ = range.owner;
    lock.unlock();
    const bool populated = ::madvise(range.address, range.bytes, MADV_POPULATE_WRITE) == 0;
    const int error = populated ? 0 : errno;
    lock.lock();
    running_ = nullptr;
    // An older kernel does not know the request: nothing more is queued.
    if (error == EINVAL) {
      unsupported_ = true;
      queue_.clear();
      base::log::debug("gpu::memory", "The kernel cannot populate memory ahead; its pages fault on first use");
    }
    done_.notify_all();
  }
}

}  // namespace gpu::detail
