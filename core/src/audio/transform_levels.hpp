#pragma once
// One level of the sound transform chain, inline so that a walk over a deep
// hierarchy runs without a call per level. The arithmetic is done on
// unsigned words: products and sums wrap as the stored percentages do, with
// no signed overflow.
#include <cstdint>

#include "core/runtime/backend/audio.hpp"

namespace kestrune::audio::levels {

inline constexpr std::uint64_t kLow30 = 0x3FFF'FFFFu;

inline std::uint64_t wide(std::int32_t v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(v)); }

// (a*b + c*d) / 100 in wrapping 64-bit arithmetic, truncated toward zero,
// then cut to its low 30 bits.
inline std::int32_t mix(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  const std::uint64_t sum = wide(a) * wide(b) + wide(c) * wide(d);
  const std::int64_t quotient = static_cast<std::int64_t>(sum) / 100;
  return static_cast<std::int32_t>(static_cast<std::uint64_t>(quotient) & kLow30);
}

// `outer` over `inner`, as audio::combine answers.
inline SoundTransform combine(const SoundTransform& o, const SoundTransform& t) {
  // Two 32-bit numbers never overflow 64 bits, nor does their quotient's
  // absolute value.
  const std::int64_t volume = static_cast<std::int64_t>(o.volume) * t.volume / 100;
  const std::uint64_t magnitude = volume < 0 ? 0u - static_cast<std::uint64_t>(volume) : static_cast<std::uint64_t>(volume);
  SoundTransform r;
  r.volume = static_cast<std::int32_t>(magnitude & kLow30);
  r.left_to_left = mix(o.left_to_left, t.left_to_left, o.left_to_right, t.right_to_left);
  r.left_to_right = mix(o.left_to_left, t.left_to_right, o.left_to_right, t.right_to_right);
  r.right_to_left = mix(o.right_to_left, t.left_to_left, o.right_to_right, t.right_to_left);
  r.right_to_right = mix(o.right_to_left, t.left_to_right, o.right_to_right, t.right_to_right);
  return r;
}

}  // namespace kestrune::audio::levels
