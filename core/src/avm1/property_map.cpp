#include "core/avm1/property_map.hpp"

namespace kestrune::avm1 {

// 64-bit FNV-1a over the lower-cased units (two bytes each, low first) and a
// final 0xFF byte: one hash for lookups with and without case.
std::uint64_t property_key_hash(wstr::WStr key) {
  using key_hash::kPrime;
  std::uint64_t h = key_hash::kBasis;
  const std::uint32_t n = key.len();
  if (!key.is_wide()) {
    const std::uint8_t* bytes = key.narrow().data();
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t b = bytes[i];
      if (b < 0x80) {
        h = key_hash::ascii_step(h, b);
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
  return key_hash::finish(h);
}

}  // namespace kestrune::avm1
