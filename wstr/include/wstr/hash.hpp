#pragma once
// Hashing engine strings by their units alone, so that the narrow and the wide
// form of one text hash alike.
//
// The byte sequence fed to a hasher: the length (the length word's bits 0-30)
// as 4 bytes, least significant first; then each unit, a unit below 256 as one
// byte and any other as its low byte and then its high byte.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "wstr/buf.hpp"
#include "wstr/common.hpp"

namespace wstr {

template <class Hasher>
void WStr::hash(Hasher& hasher) const {
  const std::uint32_t n = len();
  const std::uint8_t len_bytes[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                     static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
  hasher.write(len_bytes, 4);
  if (!is_wide()) {
    hasher.write(static_cast<const std::uint8_t*>(data_), n);
    return;
  }
  // Wide units are re-encoded in blocks, so a block-oriented hasher still sees
  // few calls; runs of eight units below 256 are packed eight at a time.
  const std::uint16_t* units = static_cast<const std::uint16_t*>(data_);
  std::uint8_t block[512];
  std::size_t used = 0;
  std::uint32_t i = 0;
  while (i < n) {
    if (used > sizeof block - 16) {
      hasher.write(block, used);
      used = 0;
    }
#if defined(__SSE2__)
    if (i + 8 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
      // Any high byte set means a unit of 256 or more among the eight.
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_srli_epi16(v, 8), _mm_setzero_si128())) == 0xFFFF) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(block + used), _mm_packus_epi16(v, v));
        used += 8;
        i += 8;
        continue;
      }
    }
#endif
    const std::uint32_t stop = n - i < 8 ? n : i + 8;
    for (; i < stop; ++i) {
      const std::uint16_t u = units[i];
      block[used++] = static_cast<std::uint8_t>(u);
      if (u >= 256) block[used++] = static_cast<std::uint8_t>(u >> 8);
    }
  }
  if (used) hasher.write(block, used);
}

// 64-bit FNV-1a, the interner's string hash.
class Fnv1a64 {
public:
  static constexpr std::uint64_t OFFSET_BASIS = 0xcbf29ce484222325ull;
  static constexpr std::uint64_t PRIME = 0x100000001b3ull;

  void write(const std::uint8_t* bytes, std::size_t n) {
    std::uint64_t h = state_;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * PRIME;
    state_ = h;
  }
  std::uint64_t finish() const { return state_; }

private:
  std::uint64_t state_ = OFFSET_BASIS;
};

// FNV-1a over WStr::hash's byte sequence, computed directly from the units.
inline std::uint64_t fnv1a_hash(WStr s) {
  constexpr std::uint64_t P = Fnv1a64::PRIME;
  std::uint64_t h = Fnv1a64::OFFSET_BASIS;
  const std::uint32_t n = s.len();
  h = (h ^ (n & 0xFF)) * P;
  h = (h ^ ((n >> 8) & 0xFF)) * P;
  h = (h ^ ((n >> 16) & 0xFF)) * P;
  h = (h ^ (n >> 24)) * P;
  if (!s.is_wide()) {
    const std::uint8_t* p = s.narrow().data();
    for (std::uint32_t i = 0; i < n; ++i) h = (h ^ p[i]) * P;
  } else {
    const std::uint16_t* p = s.wide().data();
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint16_t u = p[i];
      h = (h ^ (u & 0xFF)) * P;
      if (u >= 256) h = (h ^ (u >> 8)) * P;
    }
  }
  return h;
}

namespace detail {

inline std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
inline std::uint32_t load32(const std::uint8_t* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
// The last 1 to 7 bytes as a little-endian word, zero-padded, without a
// byte-by-byte loop (overlapping loads write the same bytes twice).
inline std::uint64_t load_tail(const std::uint8_t* p, std::size_t n) {
  if (n >= 4) return load32(p) | (std::uint64_t{load32(p + n - 4)} << (8 * (n - 4)));
  return std::uint64_t{p[0]} | (std::uint64_t{p[n / 2]} << (8 * (n / 2))) | (std::uint64_t{p[n - 1]} << (8 * (n - 1)));
}
inline std::uint64_t word_step(std::uint64_t h, std::uint64_t w) {
  return (std::rotl(h, 5) ^ w) * 0x517cc1b727220a95ull;
}

// Two independent lanes over 16-byte blocks, so the multiply chains overlap.
struct HashLanes {
  std::uint64_t a, b;
  explicit HashLanes(std::uint64_t seed) : a(seed), b(seed ^ 0x9e3779b97f4a7c15ull) {}
  void blocks(const std::uint8_t* p, std::size_t count) {
    for (; count; --count, p += 16) {
      a = word_step(a, load64(p));
      b = word_step(b, load64(p + 8));
    }
  }
  // The last 0 to 15 bytes, then a final avalanche so that the low bits a hash
  // table uses depend on every byte.
  std::uint64_t finish(const std::uint8_t* p, std::size_t n) const {
    std::uint64_t h = word_step(a, std::rotl(b, 31));
    if (n >= 8) {
      h = word_step(h, load64(p));
      p += 8;
      n -= 8;
    }
    if (n) h = word_step(h, load_tail(p, n));
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
  }
};

inline std::uint64_t hash_bytes(const std::uint8_t* p, std::size_t n, std::uint64_t seed) {
  HashLanes lanes(seed);
  lanes.blocks(p, n / 16);
  return lanes.finish(p + (n & ~std::size_t{15}), n & 15);
}

std::uint64_t fast_hash_wide(WStr s);

}  // namespace detail

// The hash for hash maps. It depends on the units alone: a string whose units
// are all below 256 is hashed as its bytes (whatever its storage), any other
// string as its 16-bit units, so the narrow and wide forms of one text agree.
// The interner keeps FNV-1a (fnv1a_hash), whose byte layout it relies on.
inline std::uint64_t fast_hash(WStr s) {
  if (s.is_wide()) return detail::fast_hash_wide(s);
  return detail::hash_bytes(s.narrow().data(), s.len(), s.len());
}

// Hash and equality functors for hash maps keyed by engine strings (transparent,
// so a map of WString keys can be searched with a WStr).
struct Hash {
  using is_transparent = void;
  std::size_t operator()(WStr s) const { return static_cast<std::size_t>(fast_hash(s)); }
  std::size_t operator()(const WString& s) const { return (*this)(s.as_wstr()); }
};
struct Equal {
  using is_transparent = void;
  bool operator()(WStr a, WStr b) const { return a.eq(b); }
};

}  // namespace wstr

template <>
struct std::hash<wstr::WStr> {
  std::size_t operator()(wstr::WStr s) const { return wstr::Hash{}(s); }
};
template <>
struct std::hash<wstr::WString> {
  std::size_t operator()(const wstr::WString& s) const { return wstr::Hash{}(s.as_wstr()); }
};
