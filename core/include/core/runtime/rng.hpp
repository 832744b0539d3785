#pragma once
// AvmRng: the player's random source for RandomNumber and Math.random. One
// 32-bit state, 0 meaning not yet seeded (seeded from the wall clock's
// microseconds on first use), stepped as a shift register and hashed.
#include <cstdint>

namespace base {
class Clock;
}

namespace kestrune {

class AvmRng {
public:
  AvmRng() = default;
  explicit AvmRng(std::uint32_t state) : state_(state) {}

  // The next number, below 2^31.
  std::uint32_t random(const base::Clock& clock);
  std::uint32_t state() const { return state_; }

  // One step of the shift register (exposed for its own tests).
  static std::uint32_t step(std::uint32_t state);
  static std::uint32_t hash(std::uint32_t state);

private:
  std::uint32_t state_ = 0;
};

}  // namespace kestrune
