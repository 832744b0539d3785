#pragma once
// Builds SWF bytes for tests: the ByteBuilder (little-endian fields and
// most-significant-bit-first bit fields, in the order they are written), and
// helpers over plain byte vectors (fields, whole tags, a reader over them).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "swf/error.hpp"
#include "swf/read.hpp"

namespace swf::testing {

class ByteBuilder {
public:
  ByteBuilder& u8(std::uint8_t v) {
    align();
    data_.push_back(v);
    return *this;
  }
  ByteBuilder& raw(std::initializer_list<std::uint8_t> bytes) {
    align();
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  ByteBuilder& u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8)); }
  ByteBuilder& u32(std::uint32_t v) {
    return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16));
  }
  ByteBuilder& str(std::string_view text) {
    for (char c : text) u8(static_cast<std::uint8_t>(c));
    return u8(0);
  }
  ByteBuilder& rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return u8(r).u8(g).u8(b); }
  ByteBuilder& rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return u8(r).u8(g).u8(b).u8(a); }
  // The empty RECT and the identity MATRIX or CXFORM: one zero byte each.
  ByteBuilder& empty_record() { return u8(0); }

  ByteBuilder& bit(bool v) { return ubits(1, v ? 1 : 0); }
  ByteBuilder& ubits(unsigned n, std::uint32_t v);
  ByteBuilder& sbits(unsigned n, std::int32_t v);
  // Ends the current bit field: the next field starts a new byte.
  ByteBuilder& align() {
    bit_count_ = 0;
    return *this;
  }

  const std::vector<std::uint8_t>& data() const { return data_; }
  std::size_t size() const { return data_.size(); }
  // The first n bytes.
  std::vector<std::uint8_t> prefix(std::size_t n) const;

private:
  std::vector<std::uint8_t> data_;
  unsigned bit_count_ = 0;  // bits used in the last byte
};

template <class T>
std::string error_message(const base::Result<T, Error>& result) {
  return result ? std::string("(no error)") : result.error().message();
}

using ByteVec = std::vector<std::uint8_t>;

ByteVec bytes(std::initializer_list<int> values);
void append(ByteVec& out, const ByteVec& more);
void append_u16(ByteVec& out, std::uint16_t v);
void append_u32(ByteVec& out, std::uint32_t v);
// The bytes and a 0.
void append_str(ByteVec& out, std::string_view s);
// A tag with a short header when the body is under 63 bytes, else the long form.
ByteVec tag(std::uint16_t code, const ByteVec& body);
read::Reader reader_of(const ByteVec& data, std::uint8_t version = 10);

}  // namespace swf::testing
