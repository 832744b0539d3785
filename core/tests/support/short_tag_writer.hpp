#pragma once

#include <cstdint>
#include <vector>

namespace kestrune::test {

// Writes SWF tags byte by byte with the short header form; the benchmarks and
// tests that use it keep every body below 63 bytes.
class ShortTagWriter {
public:
  void u8(std::uint8_t v) { bytes.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void tag(std::uint16_t code, const std::vector<std::uint8_t>& body) {
    u16(static_cast<std::uint16_t>(code << 6 | body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
  }
  std::vector<std::uint8_t> bytes;
};

}  // namespace kestrune::test
