#pragma once
// Time as the engine sees it: a monotonic clock for frame pacing and a wall clock
// for the time of day. Code that needs time takes a Clock so that tests can drive it.
#include <chrono>
#include <mutex>

namespace base {

class Clock {
public:
  using Monotonic = std::chrono::steady_clock::time_point;
  using Wall = std::chrono::system_clock::time_point;

  virtual ~Clock() = default;
  virtual Monotonic now() const = 0;
  virtual Wall wall_now() const = 0;
  // The local time zone's offset from UTC in force now, positive east of
  // Greenwich. The default asks the operating system.
  virtual std::chrono::seconds local_offset() const;
};

class SystemClock final : public Clock {
public:
  Monotonic now() const override { return std::chrono::steady_clock::now(); }
  Wall wall_now() const override { return std::chrono::system_clock::now(); }
  static SystemClock& instance();
};

// A clock that moves only when told. Both readings advance together.
class ManualClock final : public Clock {
public:
  ManualClock();
  explicit ManualClock(Wall wall_start);

  Monotonic now() const override;
  Wall wall_now() const override;

  void advance(std::chrono::nanoseconds by);
  // Moves the wall clock alone (the user changed the time); monotonic time stays.
  void set_wall(Wall wall);
  // A fixed local offset (UTC until set), so tests do not depend on the host.
  std::chrono::seconds local_offset() const override;
  void set_local_offset(std::chrono::seconds offset);

private:
  mutable std::mutex mutex_;
  Monotonic monotonic_;
  Wall wall_;
  std::chrono::seconds local_offset_{0};
};

}  // namespace base
