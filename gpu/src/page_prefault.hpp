#pragma once
// Fresh memory of a CPU device is the process's own anonymous memory, and each
// of its pages costs a fault the first time it is written. Left alone, those
// faults are taken by the driver's queue thread, which clears every new texture
// before it draws anything: tens of milliseconds of one thread for the frame's
// images at the start, ahead of the first frame's work. A worker of the device
// makes the pages resident instead (the kernel's populate-for-write, which
// leaves the contents alone), beside the driver and the recording thread.
//
// A range is handed over with the owner whose memory it is; the owner calls
// `forget` before it frees that memory, so the worker never touches memory that
// is no longer the owner's. Ranges smaller than `kMinimumBytes` are not worth a
// wake-up and are ignored. Where the kernel cannot populate, requests are
// dropped from then on.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

namespace gpu::detail {

class PagePrefault {
public:
  static constexpr std::size_t kMinimumBytes = std::size_t{1} << 20;

  PagePrefault() = default;
  // Waits for the range being made resident, drops the others.
  ~PagePrefault();
  PagePrefault(const PagePrefault&) = delete;
  PagePrefault& operator=(const PagePrefault&) = delete;

  // Queues the whole pages inside [address, address + bytes); the worker starts
  // on the first request.
  void request(const void* owner, void* address, std::size_t bytes);
  // Returns once nothing of `owner` is queued or being made resident.
  void forget(const void* owner);

private:
  struct Range {
    const void* owner;
    void* address;
    std::size_t bytes;
  };
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<Range> queue_;
  const void* running_ = nullptr;
  bool stopping_ = false;
  bool unsupported_ = false;
  std::thread worker_;
};

}  // namespace gpu::detail
