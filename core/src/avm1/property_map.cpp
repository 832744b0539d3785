#include "core/avm1/property_map.hpp"

namespace kestrune::avm1 {

// 64-bit FNV-1a over the lower-cased units (two bytes each, low first) and a
// final 0xFF byte: one hash for lookups with and without case.
std::uint64_t property_key_hash(wstr::WStr key) {
  constexpr std::uint64_t kPrime = 0x100000001b3ull;
  std::uint64_t h = 0xcbf29ce484222325ull;
  const std::uint32_t n = key.len();
  if (!key.is_wide()) {
    // An ASCII unit lower-cased has a high byte of 0, whose step (h ^ 0) *
    // prime is a plain multiply: the two steps are one multiply by prime².
    constexpr std::uint64_t kPrimeSquared = kPrime * kPrime;
    const std::uint8_t* bytes = key.narrow().data();
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t b = bytes[i];
      if (b < 0x80) {
        const std::uint8_t lower = (b >= 'A' && b <= 'Z') ? b + 32 : b;
        h = (h ^ lower) * kPrimeSquared;
        continue;
      }
      const std::uint16_t u = wstr::utils::to_lower_unit(b);
      h = (h ^ (u & 0xFF)) * kPrime;
      h = (h ^ (u >> 8)) * kPrime;
    }
  } else {
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint16_t u = wstr::utils::to_lower_unit(key.unit(i));
      h = (h ^ (u & 0xFF)) * kPrime;
      h = (h ^ (u >> 8)) * kPrime;
    }
  }
  return (h ^ 0xFF) * kPrime;
}

}  // namespace kestrune::avm1
