// UTF-8 to engine units.
//
// Bytes from movies, files, sockets and byte arrays are decoded leniently: they
// never fail to decode, and a byte that begins no acceptable sequence becomes
// the Latin-1 unit of its own value. Valid UTF-8 decodes the same way under
// these rules, so text known to be valid takes the same path (which also keeps
// a caller's mistaken "valid" text from being read out of bounds).
#include <bit>
#include <cstring>
#include <vector>

#include "wstr/buf.hpp"
#include "wstr/utils.hpp"

namespace wstr {
namespace {

struct Decoded {
  std::uint32_t value;
  std::uint32_t consumed;
};

// The value of the sequence starting at p[0] (n bytes available, n >= 1).
inline Decoded decode_one(const std::uint8_t* p, std::size_t n) {
  const std::uint8_t b = p[0];
  if (b < 0xC0) return {b, 1};
  const int ones = std::countl_one(b);  // 2 to 8
  const std::size_t continuations = ones - 1 < 3 ? ones - 1 : 3;
  if (n - 1 < continuations) return {b, 1};
  std::uint32_t value = ones >= 8 ? 0u : (b & (0xFFu >> ones));
  for (std::size_t j = 1; j <= continuations; ++j) {
    if ((p[j] & 0xC0) != 0x80) return {b, 1};
    value = (value << 6) | (p[j] & 0x3F);
  }
  // Over-long forms of ASCII are refused; everything else is taken as it is.
  if (value < 0x80) return {b, 1};
  return {value, static_cast<std::uint32_t>(continuations + 1)};
}

struct Scan {
  std::uint64_t units = 0;
  bool wide = false;
};

// Units needed and whether any value of 0x100 or more occurs.
Scan scan(std::span<const std::uint8_t> bytes) {
  Scan s;
  const std::uint8_t* p = bytes.data();
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      ++s.units;
      ++i;
      continue;
    }
    Decoded d = decode_one(p + i, n - i);
    s.units += d.value >= 0x10000 ? 2 : 1;
    s.wide |= d.value >= 0x100;
    i += d.consumed;
  }
  return s;
}

}  // namespace

void WString::push_utf8_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  if (owns(bytes.data())) {
    // Bytes of this very buffer would dangle once it grows or widens.
    const std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    push_utf8_bytes(copy);
    return;
  }
  auto [prefix, rest] = utils::split_ascii_prefix(bytes);
  const Scan s = scan(rest);
  if (s.wide) widen();
  grow_for(prefix.size() + s.units);
  std::uint32_t n = len();
  if (!is_wide()) {
    std::uint8_t* dst = narrow_ptr();
    std::memcpy(dst + n, prefix.data(), prefix.size());
    n += static_cast<std::uint32_t>(prefix.size());
    const std::uint8_t* p = rest.data();
    for (std::size_t i = 0; i < rest.size();) {
      Decoded d = decode_one(p + i, rest.size() - i);
      dst[n++] = static_cast<std::uint8_t>(d.value);
      i += d.consumed;
    }
  } else {
    std::uint16_t* dst = wide_ptr();
    for (std::uint8_t b : prefix) dst[n++] = b;
    const std::uint8_t* p = rest.data();
    for (std::size_t i = 0; i < rest.size();) {
      Decoded d = decode_one(p + i, rest.size() - i);
      if (d.value < 0x10000) {
        dst[n++] = static_cast<std::uint16_t>(d.value);
      } else {
        dst[n++] = static_cast<std::uint16_t>(0xD800 + ((d.value - 0x10000) >> 10));
        dst[n++] = static_cast<std::uint16_t>(0xDC00 + (d.value & 0x3FF));
      }
      i += d.consumed;
    }
  }
  set_len(n);
}

void WString::push_utf8(std::string_view text) {
  push_utf8_bytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

WString WString::from_utf8_bytes_parts(std::span<const std::uint8_t> bytes) {
  WString s;
  s.push_utf8_bytes(bytes);
  return s;
}

WString WString::from_utf8_parts(std::string_view text) {
  WString s;
  s.push_utf8(text);
  return s;
}

MaybeOwned from_utf8(std::span<const std::uint8_t> bytes) {
  auto [prefix, rest] = utils::split_ascii_prefix(bytes);
  if (rest.empty()) return MaybeOwned(WStr::from_bytes(bytes));
  return MaybeOwned(WString::from_utf8_bytes_parts(bytes));
}

}  // namespace wstr
