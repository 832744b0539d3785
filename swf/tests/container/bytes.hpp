/*
 * Builds byte vectors in SWF layout, with integers written low byte first, and opens a reader over
 * them. The append functions grow a vector in place, and the tag builder uses them to put a header
 * before a body.
 */
#pragma once
// Helpers for writing small SWF byte fixtures inside tests.
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "swf/read.hpp"

namespace swf::testing {

using ByteVec = std::vector<std::uint8_t>;

inline ByteVec bytes(std::initializer_list<int> values) {
  ByteVec out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

inline void append(ByteVec& out, const ByteVec& more) { out.insert(out.end(), more.begin(), more.end()); }
// Low byte first: 0x1234 is stored as 34 12.
inline void append_u16(ByteVec& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void append_u32(ByteVec& out, std::uint32_t v) {
  append_u16(out, static_cast<std::uint16_t>(v));
  append_u16(out, static_cast<std::uint16_t>(v >> 16));
}
inline void append_str(ByteVec& out, std::string_view s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

// A tag with a short header when the body is under 63 bytes, else the long form.
inline ByteVec tag(std::uint16_t code, const ByteVec& body) {
  ByteVec out;
  if (body.size() < 63) {
    // The code sits above a 6-bit length: code 9 with 3 bytes gives 0x0243, stored as 43 02.
    // Length 63 marks the long form, so a 63-byte body needs it too.
    append_u16(out, static_cast<std::uint16_t>((code << 6) | body.size()));
  } else {
    append_u16(out, static_cast<std::uint16_t>((code << 6) | 0x3F));
    append_u32(out, static_cast<std::uint32_t>(body.size()));
  }
  append(out, body);
  return out;
}

// The reader is built from a pointer and a length, so keep the vector alive and unchanged in size
// while reading.
inline read::Reader reader_of(const ByteVec& data, std::uint8_t version = 10) {
  return read::Reader(Bytes(data.data(), data.size()), version);
}

}  // namespace swf::testing
