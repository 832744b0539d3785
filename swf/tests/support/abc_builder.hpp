#pragma once
// Builds ABC byte strings for the reader's tests: u30 values, raw bytes and
// strings, appended in order.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace swf::avm2::testing {

class AbcBuilder {
public:
  AbcBuilder& u8(std::uint8_t b) {
    bytes_.push_back(b);
    return *this;
  }
  AbcBuilder& raw(std::initializer_list<std::uint8_t> bs) {
    bytes_.insert(bytes_.end(), bs);
    return *this;
  }
  AbcBuilder& u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8)); }
  AbcBuilder& u30(std::uint32_t v) {
    do {
      std::uint8_t b = v & 0x7F;
      v >>= 7;
      if (v != 0) b |= 0x80;
      bytes_.push_back(b);
    } while (v != 0);
    return *this;
  }
  AbcBuilder& str(std::string_view s) {
    u30(static_cast<std::uint32_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  // Version 16.46 and an empty constant pool.
  AbcBuilder& header_and_empty_pool() {
    u16(16).u16(46);
    for (int i = 0; i < 7; ++i) u30(0);
    return *this;
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace swf::avm2::testing
