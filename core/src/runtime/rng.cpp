/*
 * Generates pseudo-random numbers from a 32-bit shift register. Each draw seeds the state if it is
 * zero, steps it and returns a hash of it; the hash is not fed back, so the sequence depends on
 * step alone.
 */
#include "core/runtime/rng.hpp"

#include <chrono>

#include "base/clock.hpp"

namespace kestrune {

// State 1 shifts to 0 and then becomes 0x48000000. State 0 maps to itself, which is why random()
// replaces it first.
std::uint32_t AvmRng::step(std::uint32_t s) {
  const bool out = (s & 1u) != 0;
  s >>= 1;
  if (out) s ^= 0x48000000u;
  return s;
}

std::uint32_t AvmRng::hash(std::uint32_t state) {
  // Signed 32-bit arithmetic with wrap-around; the right shifts fill with the sign.
  auto mul = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
  };
  auto add = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
  };
  auto sub = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
  };
  auto shl = [](std::int32_t a, int n) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << n); };
  const std::int32_t s = static_cast<std::int32_t>(state);
  const std::int32_t a = mul(s, 71);
  const std::int32_t h = sub(a ^ mul(s, 0x8E000), a >> 21);
  const std::int32_t g = add(add(mul(h, add(mul(mul(h, h), 15731), 789221)), 1376312589) & 0x7FFFFFFF, h);
  // The mask clears the sign bit, so results lie between 0 and 0x7FFFFFFF.
  return static_cast<std::uint32_t>(sub(shl(g, 13) ^ g, g >> 21)) & 0x7FFFFFFFu;
}

std::uint32_t AvmRng::random(const base::Clock& clock) {
  if (state_ == 0) {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(clock.wall_now().time_since_epoch()).count();
    // Keeps the low 32 bits of the microsecond count.
    state_ = static_cast<std::uint32_t>(micros);
  }
  state_ = step(state_);
  return hash(state_);
}

}  // namespace kestrune
