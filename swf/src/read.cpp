/*
 * Decodes the basic SWF values that tags are built from: variable-length integers, counted
 * strings, packed geometry and colour records, and tag headers. Whole-byte values are read
 * straight from the Reader, while packed records put a BitCursor over the same Reader, which takes
 * further bytes as bits are needed. A failed read ends the method at once with its error, and
 * nothing here rewinds what was consumed before it.
 */
#include "swf/read.hpp"

#include <cstring>

#include "swf/bit_reader.hpp"

namespace swf::read {

// Each byte gives seven bits, lowest group first, and a clear top bit ends the number: AC 02 gives
// 0x2C + (2 << 7) = 300. The fifth byte is shifted by 28, so its bits above bit 31 drop out and
// its top bit has no effect.
Result<std::uint32_t> Reader::read_encoded_u32() {
  std::uint32_t value = 0;
  for (unsigned i = 0; i < 5; ++i) {
    auto byte = read_u8();
    if (!byte) [[unlikely]]
      return std::unexpected(byte.error());
    value |= static_cast<std::uint32_t>(*byte & 0x7F) << (7 * i);
    if ((*byte & 0x80) == 0) break;
  }
  return value;
}

Result<SwfStr> Reader::read_str_with_len() {
  auto len = read_u8();
  if (!len) [[unlikely]]
    return std::unexpected(len.error());
  auto bytes = read_slice(*len);
  if (!bytes) [[unlikely]]
    return std::unexpected(bytes.error());
  // The text stops at the first zero byte, but the reader is already past all len bytes, so the
  // next read starts in the right place.
  const void* nul = std::memchr(bytes->data(), 0, bytes->size());
  std::size_t n = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - bytes->data()) : bytes->size();
  return SwfStr(bytes->data(), n);
}

Result<Rectangle> Reader::read_rectangle() {
  BitCursor bits(*this);
  unsigned nbits = OSTREL_TRY(bits.read_ubits(5));
  Rectangle r;
  if (nbits == 0) return r;
  r.x_min = Twips(OSTREL_TRY(bits.read_sbits(nbits)));
  r.x_max = Twips(OSTREL_TRY(bits.read_sbits(nbits)));
  r.y_min = Twips(OSTREL_TRY(bits.read_sbits(nbits)));
  r.y_max = Twips(OSTREL_TRY(bits.read_sbits(nbits)));
  return r;
}

Result<Matrix> Reader::read_matrix() {
  BitCursor bits(*this);
  Matrix m;
  // An absent pair keeps the Matrix defaults. The translation has no such flag bit and is read
  // every time.
  if (OSTREL_TRY(bits.read_bit())) {
    unsigned n = OSTREL_TRY(bits.read_ubits(5));
    m.a = OSTREL_TRY(bits.read_fbits(n));
    m.d = OSTREL_TRY(bits.read_fbits(n));
  }
  if (OSTREL_TRY(bits.read_bit())) {
    unsigned n = OSTREL_TRY(bits.read_ubits(5));
    m.b = OSTREL_TRY(bits.read_fbits(n));
    m.c = OSTREL_TRY(bits.read_fbits(n));
  }
  unsigned n = OSTREL_TRY(bits.read_ubits(5));
  m.tx = Twips(OSTREL_TRY(bits.read_sbits(n)));
  m.ty = Twips(OSTREL_TRY(bits.read_sbits(n)));
  return m;
}

Result<ColorTransform> Reader::read_color_transform(bool with_alpha) {
  BitCursor bits(*this);
  bool has_add = OSTREL_TRY(bits.read_bit());
  bool has_mult = OSTREL_TRY(bits.read_bit());
  unsigned n = OSTREL_TRY(bits.read_ubits(4));
  ColorTransform ct;
  // n came from 4 bits, so it is at most 15 and each term fits int16_t.
  auto term = [&]() -> Result<std::int16_t> { return static_cast<std::int16_t>(OSTREL_TRY(bits.read_sbits(n))); };
  // The add flag comes first in the data, yet the multiply terms precede the add terms.
  if (has_mult) {
    ct.r_multiply = Fixed8{OSTREL_TRY(term())};
    ct.g_multiply = Fixed8{OSTREL_TRY(term())};
    ct.b_multiply = Fixed8{OSTREL_TRY(term())};
    if (with_alpha) ct.a_multiply = Fixed8{OSTREL_TRY(term())};
  }
  if (has_add) {
    ct.r_add = OSTREL_TRY(term());
    ct.g_add = OSTREL_TRY(term());
    ct.b_add = OSTREL_TRY(term());
    if (with_alpha) ct.a_add = OSTREL_TRY(term());
  }
  return ct;
}

Result<TagHeader> Reader::read_tag_code_and_length() {
  std::uint16_t word = OSTREL_TRY(read_u16());
  TagHeader header{static_cast<std::uint16_t>(word >> 6), static_cast<std::uint32_t>(word & 0x3F)};
  // 0x3F in the low six bits means that the real length follows as 32 bits. A word of 0x0042 is
  // the short form: code 1, length 2.
  if (header.length == 0x3F) header.length = OSTREL_TRY(read_u32());
  return header;
}

Result<std::uint32_t> BitCursor::read_ubits_slow(unsigned n) {
  // Here bits_ < n <= 32: take what is left of the current byte, then whole
  // bytes, then the top of one more byte.
  unsigned needed = n - bits_;
  // With bits_ = 3 and n = 12, needed is 9 and bytes is 2: the three old bits, all of p[0], then
  // the top bit of p[1], which leaves bits_ = 7.
  std::size_t bytes = (needed + 7) / 8;
  if (reader_.size() < bytes) [[unlikely]] {
    reader_.read_rest();
    bits_ = 0;
    return std::unexpected(Error::eof_fill());
  }
  std::uint64_t value = bits_ ? (static_cast<std::uint64_t>(byte_) >> (8 - bits_)) : 0;
  const std::uint8_t* p = reader_.position();
  for (std::size_t i = 0; i + 1 < bytes; ++i) value = (value << 8) | p[i];
  std::uint8_t last = p[bytes - 1];
  unsigned from_last = needed - static_cast<unsigned>(bytes - 1) * 8;  // 1..8
  value = (value << from_last) | (static_cast<std::uint32_t>(last) >> (8 - from_last));
  // The unread bits stay at the top of byte_, where the next read expects them.
  byte_ = static_cast<std::uint8_t>(static_cast<unsigned>(last) << from_last);
  bits_ = 8 - from_last;
  reader_.advance_unchecked(bytes);
  return static_cast<std::uint32_t>(value);
}

}  // namespace swf::read
