// The wide path of the hash-map hash, and the Latin-1 test of wide strings.
#include "wstr/hash.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wstr {
namespace detail {
namespace {

// Whether every unit is below 256, eight units per test.
bool all_latin1(const std::uint16_t* units, std::uint32_t n) {
  std::uint32_t i = 0;
#if defined(__SSE2__)
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF00));
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF) return false;
  }
#endif
  std::uint16_t acc = 0;
  for (; i < n; ++i) acc |= units[i];
  return acc < 256;
}

// Packs n Latin-1 units into bytes.
void pack(const std::uint16_t* units, std::uint32_t n, std::uint8_t* out) {
  std::uint32_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) out[i] = static_cast<std::uint8_t>(units[i]);
}

}  // namespace

std::uint64_t fast_hash_wide(WStr s) {
  const std::uint16_t* units = s.wide().data();
  const std::uint32_t n = s.len();
  if (!all_latin1(units, n)) {
    // Cannot equal any narrow string: its raw units serve, seeded apart.
    return hash_bytes(reinterpret_cast<const std::uint8_t*>(units), std::size_t{n} * 2, ~std::uint64_t{n});
  }
  // The same blocks as the narrow path, packed 512 units at a time (a multiple
  // of the 16-byte block, so the lanes see the same words).
  HashLanes lanes(n);
  std::uint8_t block[512];
  std::uint32_t i = 0;
  while (n - i > sizeof block) {
    pack(units + i, sizeof block, block);
    lanes.blocks(block, sizeof block / 16);
    i += sizeof block;
  }
  const std::uint32_t rest = n - i;
  pack(units + i, rest, block);
  lanes.blocks(block, rest / 16);
  return lanes.finish(block + (rest & ~15u), rest & 15);
}

bool all_latin1_units(const std::uint16_t* units, std::uint32_t n) { return all_latin1(units, n); }

}  // namespace detail

}  // namespace wstr
