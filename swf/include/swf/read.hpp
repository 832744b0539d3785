#pragma once
// swf::read::Reader: the byte cursor every SWF record reader takes. It borrows
// the bytes of one body (it owns nothing: every slice and string it returns
// lives as long as the movie's bytes) and carries the movie's SWF version.
//
// Byte-level reads are little-endian and fail with the bare end-of-file error
// (Error::eof(), "unexpected end of file") when too few bytes remain; the
// cursor does not move on failure. read_exact fails with "failed to fill whole
// buffer" instead (the fixed blocks that are copied in one step).
//
// The bit-packed records (RECT, MATRIX, CXFORM) are read through a
// swf::read::BitCursor (bit_reader.hpp) and fail with "failed to fill whole
// buffer" when the bits run out. read_tag_code_and_length reads a tag header;
// reading whole tags is in tag.hpp.
#include <bit>
#include <cstdint>
#include <cstring>

#include "swf/error.hpp"
#include "swf/types.hpp"

namespace swf::read {

struct TagHeader {
  std::uint16_t code = 0;
  std::uint32_t length = 0;
  bool operator==(const TagHeader&) const = default;
};

class Reader {
public:
  Reader() = default;
  Reader(Bytes data, std::uint8_t version) : pos_(data.data()), end_(data.data() + data.size()), version_(version) {}

  std::uint8_t version() const { return version_; }
  // The bytes not yet read.
  Bytes remaining() const { return {pos_, static_cast<std::size_t>(end_ - pos_)}; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - pos_); }
  bool empty() const { return pos_ == end_; }
  const std::uint8_t* position() const { return pos_; }

  // Moves past n bytes, or fails with EOF (moving nothing).
  Result<void> skip(std::size_t n) {
    if (size() < n) [[unlikely]]
      return std::unexpected(Error::eof());
    pos_ += n;
    return {};
  }

  Result<std::uint8_t> read_u8() {
    if (pos_ == end_) [[unlikely]]
      return std::unexpected(Error::eof());
    return *pos_++;
  }
  Result<std::int8_t> read_i8() {
    if (pos_ == end_) [[unlikely]]
      return std::unexpected(Error::eof());
    return static_cast<std::int8_t>(*pos_++);
  }
  Result<std::uint16_t> read_u16() { return read_le<std::uint16_t>(); }
  Result<std::int16_t> read_i16() { return read_le<std::int16_t>(); }
  Result<std::uint32_t> read_u32() { return read_le<std::uint32_t>(); }
  Result<std::int32_t> read_i32() { return read_le<std::int32_t>(); }
  Result<std::uint64_t> read_u64() { return read_le<std::uint64_t>(); }
  Result<float> read_f32() {
    auto bits = read_le<std::uint32_t>();
    if (!bits) [[unlikely]]
      return std::unexpected(bits.error());
    return std::bit_cast<float>(*bits);
  }
  // A little-endian IEEE double (the plain 8-byte layout).
  Result<double> read_f64() {
    auto bits = read_le<std::uint64_t>();
    if (!bits) [[unlikely]]
      return std::unexpected(bits.error());
    return std::bit_cast<double>(*bits);
  }
  Result<Fixed8> read_fixed8() {
    auto raw = read_le<std::int16_t>();
    if (!raw) [[unlikely]]
      return std::unexpected(raw.error());
    return Fixed8{*raw};
  }
  Result<Fixed16> read_fixed16() {
    auto raw = read_le<std::int32_t>();
    if (!raw) [[unlikely]]
      return std::unexpected(raw.error());
    return Fixed16{*raw};
  }
  // 1 to 5 bytes, 7 bits each, lowest first; the fifth byte is always the last.
  Result<std::uint32_t> read_encoded_u32();

  // r, g, b; alpha 255.
  Result<Color> read_rgb() {
    if (size() < 3) [[unlikely]]
      return std::unexpected(Error::eof());
    Color c{pos_[0], pos_[1], pos_[2], 255};
    pos_ += 3;
    return c;
  }
  Result<Color> read_rgba() {
    if (size() < 4) [[unlikely]]
      return std::unexpected(Error::eof());
    Color c{pos_[0], pos_[1], pos_[2], pos_[3]};
    pos_ += 4;
    return c;
  }

  // The bytes before the next 0 byte; the cursor moves past the 0. No 0 left: EOF.
  Result<SwfStr> read_str() {
    const void* nul = std::memchr(pos_, 0, size());
    if (nul == nullptr) [[unlikely]]
      return std::unexpected(Error::eof());
    SwfStr s(pos_, static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - pos_));
    pos_ += s.size() + 1;
    return s;
  }
  // An 8-bit length and that many bytes; the string is cut at the first 0 among them.
  Result<SwfStr> read_str_with_len();

  // The next n bytes, borrowed.
  Result<Bytes> read_slice(std::size_t n) {
    if (size() < n) [[unlikely]]
      return std::unexpected(Error::eof());
    Bytes s(pos_, n);
    pos_ += n;
    return s;
  }
  // Like read_slice, but a shortfall is "failed to fill whole buffer".
  Result<Bytes> read_exact(std::size_t n) {
    if (size() < n) [[unlikely]]
      return std::unexpected(Error::eof_fill());
    Bytes s(pos_, n);
    pos_ += n;
    return s;
  }
  // Every remaining byte; afterwards nothing remains.
  Bytes read_rest() {
    Bytes s = remaining();
    pos_ = end_;
    return s;
  }
  // A reader over the next n bytes with the same version; this one moves past them.
  Result<Reader> read_sub_reader(std::size_t n) {
    if (size() < n) [[unlikely]]
      return std::unexpected(Error::eof());
    Reader sub(Bytes(pos_, n), version_);
    pos_ += n;
    return sub;
  }

  // Bit-packed records; each starts on this byte and ends on a byte boundary.
  Result<Rectangle> read_rectangle();
  Result<Matrix> read_matrix();
  Result<ColorTransform> read_color_transform(bool with_alpha);

  // A tag header: code = word >> 6, length = word & 0x3F, or the 32-bit long
  // form when that is 63. A header cut short fails with EOF and leaves the
  // cursor where it was, except that a long form missing its 32-bit length
  // leaves it after the 16-bit word.
  Result<TagHeader> read_tag_code_and_length();

  // For the bit cursor: the byte pointer is advanced by exactly n bytes it has
  // already checked for.
  void advance_unchecked(std::size_t n) { pos_ += n; }

private:
  template <class T>
  Result<T> read_le() {
    if (size() < sizeof(T)) [[unlikely]]
      return std::unexpected(Error::eof());
    T value;
    std::memcpy(&value, pos_, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) value = std::byteswap(value);
    pos_ += sizeof(T);
    return value;
  }

  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint8_t version_ = 0;
};

}  // namespace swf::read
