#pragma once
// Builds FLV bytes for tests: big-endian numbers and whole tags.
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "flv/reader.hpp"

namespace flv::testing {

class ByteBuilder {
public:
  ByteBuilder() = default;
  ByteBuilder(std::initializer_list<std::uint8_t> bytes) : data_(bytes) {}

  ByteBuilder& u8(std::uint8_t v) {
    data_.push_back(v);
    return *this;
  }
  ByteBuilder& u16(std::uint16_t v) { return u8(v >> 8).u8(v & 0xff); }
  ByteBuilder& u24(std::uint32_t v) { return u8((v >> 16) & 0xff).u16(v & 0xffff); }
  ByteBuilder& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xffff); }
  ByteBuilder& f64(double v) {
    auto raw = std::bit_cast<std::uint64_t>(v);
    for (int shift = 56; shift >= 0; shift -= 8) u8((raw >> shift) & 0xff);
    return *this;
  }
  ByteBuilder& text(std::string_view s) {
    data_.insert(data_.end(), s.begin(), s.end());
    return *this;
  }
  ByteBuilder& raw(std::initializer_list<std::uint8_t> bytes) {
    data_.insert(data_.end(), bytes);
    return *this;
  }
  ByteBuilder& append(const ByteBuilder& other) {
    data_.insert(data_.end(), other.data_.begin(), other.data_.end());
    return *this;
  }
  // A whole tag: previous tag size, type, data size, timestamp, stream id 0,
  // then the body.
  ByteBuilder& tag(std::uint32_t previous_size, std::uint8_t type, std::uint32_t timestamp, const ByteBuilder& body) {
    u32(previous_size).u8(type).u24(static_cast<std::uint32_t>(body.size()));
    u24(timestamp & 0xffffff).u8(timestamp >> 24).u24(0);
    return append(body);
  }

  std::size_t size() const { return data_.size(); }
  const std::vector<std::uint8_t>& vector() const { return data_; }
  flv::Bytes span() const { return flv::Bytes(data_); }
  // A copy without the last `count` bytes: a stream that has not fully arrived.
  ByteBuilder without_last(std::size_t count) const {
    ByteBuilder cut;
    cut.data_.assign(data_.begin(), data_.end() - static_cast<std::ptrdiff_t>(count));
    return cut;
  }

private:
  std::vector<std::uint8_t> data_;
};

// The bytes as text, for comparing decoded strings.
inline std::string_view text_of(flv::Bytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace flv::testing
