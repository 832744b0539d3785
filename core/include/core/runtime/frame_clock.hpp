#pragma once
// The arithmetic of the frame clock, apart from the player so that it can be
// checked on its own.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace kestrune::frame_clock {

// The rate the clock runs at. A rate of 0, a negative rate (a header's frame
// rate word is signed) or one that is not finite would make frames take no
// time and keep the host from ever sleeping: such rates run at 12 frames a
// second. Rates above 1,000 run at 1,000. Scripts still see the stored rate.
inline constexpr double kFallbackFrameRate = 12.0;
inline constexpr double kMaxFrameRate = 1000.0;
double effective_frame_rate(double stored_rate);
// 1000 / the effective rate, in milliseconds.
double frame_time_ms(double stored_rate);
// The loading gate's time budget: three quarters of a frame.
std::chrono::nanoseconds preload_budget(double stored_rate);

// The durations of the latest frames in whole milliseconds. It has room for
// 10 and never keeps more than 9: pushing the tenth drops the oldest.
class FrameDurations {
public:
  static constexpr std::size_t kCapacity = 10;
  void push(double duration_ms);
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  double mean() const;

private:
  std::array<double, kCapacity> values_{};
  std::size_t start_ = 0;
  std::size_t count_ = 0;
};

// Frames one tick may run: 5 with no history, else frame time / mean duration
// truncated and clamped to 1..5.
std::uint32_t frame_limit(const FrameDurations& durations, double frame_time_ms);

}  // namespace kestrune::frame_clock
