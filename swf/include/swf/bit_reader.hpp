#pragma once
// swf::read::BitCursor: reads bit-packed fields, most significant bit first,
// from a Reader. A new cursor has no unread bits, so its first bit is the top
// bit of the reader's next byte; it takes a byte from the reader only when it
// needs a bit and has none left. When it is dropped the rest of its current
// byte is thrown away and the reader goes on at the next whole byte. It
// allocates nothing.
//
// Failures: bits needed past the end of the reader give the EOF error "failed to
// fill whole buffer"; a bit count above 32 gives the invalid-input IoError
// "excessive bits for type read".
#include <cstdint>

#include "swf/read.hpp"

namespace swf::read {

class BitCursor {
public:
  explicit BitCursor(Reader& reader) : reader_(reader) {}
  BitCursor(const BitCursor&) = delete;
  BitCursor& operator=(const BitCursor&) = delete;

  Reader& reader() { return reader_; }
  // Unread bits left in the current byte (0 to 7).
  unsigned bits_left() const { return bits_; }
  // Drops the rest of the current byte: the next bit read starts a new byte.
  void byte_align() {
    bits_ = 0;
    byte_ = 0;
  }

  Result<bool> read_bit() {
    if (bits_ == 0) {
      if (reader_.empty()) [[unlikely]]
        return std::unexpected(Error::eof_fill());
      byte_ = reader_.position()[0];
      reader_.advance_unchecked(1);
      bits_ = 8;
    }
    bool bit = (byte_ & 0x80) != 0;
    byte_ = static_cast<std::uint8_t>(byte_ << 1);
    --bits_;
    return bit;
  }

  // n from 0 to 32; n = 0 gives 0 and consumes nothing.
  Result<std::uint32_t> read_ubits(unsigned n) {
    if (n > 32) [[unlikely]]
      return std::unexpected(excessive_bits());
    if (n <= bits_) {
      if (n == 0) return 0u;
      std::uint32_t value = static_cast<std::uint32_t>(byte_) >> (8 - n);
      byte_ = static_cast<std::uint8_t>(byte_ << n);
      bits_ -= n;
      return value;
    }
    return read_ubits_slow(n);
  }

  // n from 0 to 32: two's complement of width n, sign-extended.
  Result<std::int32_t> read_sbits(unsigned n) {
    auto u = read_ubits(n);
    if (!u) [[unlikely]]
      return std::unexpected(u.error());
    if (n == 0) return 0;
    std::uint32_t value = *u;
    if (n < 32 && (value & (1u << (n - 1))) != 0) value |= ~0u << n;
    return static_cast<std::int32_t>(value);
  }

  // A signed 16.16 fixed-point field of n bits.
  Result<Fixed16> read_fbits(unsigned n) {
    auto v = read_sbits(n);
    if (!v) [[unlikely]]
      return std::unexpected(v.error());
    return Fixed16{*v};
  }

  static Error excessive_bits() { return Error::io(IoErrorKind::InvalidInput, "excessive bits for type read"); }

private:
  Result<std::uint32_t> read_ubits_slow(unsigned n);

  Reader& reader_;
  std::uint8_t byte_ = 0;  // unread bits at the top
  unsigned bits_ = 0;
};

}  // namespace swf::read
