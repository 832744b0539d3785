#pragma once
// Builds test bodies: byte-level little-endian fields and most-significant-bit
// first bit fields, in the order they are written.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "swf/error.hpp"

namespace swf::testing {

class Bytes {
public:
  Bytes& u8(std::uint8_t v) {
    align();
    data_.push_back(v);
    return *this;
  }
  Bytes& raw(std::initializer_list<std::uint8_t> bytes) {
    align();
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Bytes& u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8)); }
  Bytes& u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16)); }
  Bytes& str(std::string_view text) {
    for (char c : text) u8(static_cast<std::uint8_t>(c));
    return u8(0);
  }
  Bytes& rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return u8(r).u8(g).u8(b); }
  Bytes& rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return u8(r).u8(g).u8(b).u8(a); }
  // The empty RECT and the identity MATRIX or CXFORM: one zero byte each.
  Bytes& empty_record() { return u8(0); }

  Bytes& bit(bool v) { return ubits(1, v ? 1 : 0); }
  Bytes& ubits(unsigned n, std::uint32_t v) {
    for (unsigned i = n; i-- > 0;) {
      if (bit_count_ == 0) data_.push_back(0);
      if ((v >> i) & 1u) data_.back() |= static_cast<std::uint8_t>(0x80u >> bit_count_);
      bit_count_ = (bit_count_ + 1) % 8;
    }
    return *this;
  }
  Bytes& sbits(unsigned n, std::int32_t v) {
    return ubits(n, static_cast<std::uint32_t>(v) & (n == 32 ? ~0u : ((1u << n) - 1)));
  }
  // Ends the current bit field: the next field starts a new byte.
  Bytes& align() {
    bit_count_ = 0;
    return *this;
  }

  const std::vector<std::uint8_t>& data() const { return data_; }
  std::size_t size() const { return data_.size(); }
  // The first n bytes.
  std::vector<std::uint8_t> prefix(std::size_t n) const {
    return std::vector<std::uint8_t>(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(n));
  }

private:
  std::vector<std::uint8_t> data_;
  unsigned bit_count_ = 0;  // bits used in the last byte
};

template <class T>
std::string error_message(const base::Result<T, Error>& result) {
  return result ? std::string("(no error)") : result.error().message();
}

}  // namespace swf::testing
