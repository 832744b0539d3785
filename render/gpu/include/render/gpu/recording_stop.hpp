#pragma once
// RecordingStop: the host's word while a frame is recorded. A frame of
// hundreds of thousands of draws takes a good part of a second to compare
// with the last one and to record, and a host that is ending its run (a key,
// SIGTERM) must not wait for it: the steps over the frame's draws count them
// here, and the host is asked once per kDrawsBetweenAsks. Once it said stop,
// every later step is told so at once and the frame is not shown.
#include <cstddef>
#include <functional>
#include <utility>

namespace render::gpu {

class RecordingStop {
public:
  // A few milliseconds of the slowest step per draw (the damage of a changed
  // draw cut into bands) on a software device.
  static constexpr std::size_t kDrawsBetweenAsks = 1024;

  RecordingStop() = default;  // asks nobody and never stops
  explicit RecordingStop(std::function<bool()> ask) : ask_(std::move(ask)) {}

  // `draws` more handled; true once the host has said stop.
  bool after(std::size_t draws = 1) {
    if (stopped_) return true;
    if (!ask_) return false;
    since_ask_ += draws;
    if (since_ask_ < kDrawsBetweenAsks) return false;
    since_ask_ = 0;
    stopped_ = ask_();
    return stopped_;
  }
  bool stopped() const { return stopped_; }

private:
  std::function<bool()> ask_;
  std::size_t since_ask_ = 0;
  bool stopped_ = false;
};

}  // namespace render::gpu
