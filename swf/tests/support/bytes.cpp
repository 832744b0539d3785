/*
 * Builds test input in two ways: ByteBuilder packs bit fields from the top bit of each byte down,
 * and the free functions append little-endian values, strings and whole tags to a plain vector.
 * reader_of wraps such a vector without copying it, so the vector must outlive the Reader.
 */
#include "bytes.hpp"

namespace swf::testing {

ByteBuilder& ByteBuilder::ubits(unsigned n, std::uint32_t v) {
  for (unsigned i = n; i-- > 0;) {
    // A count of 0 means the last byte is full or closed by align, so a fresh zero byte is
    // started.
    if (bit_count_ == 0) data_.push_back(0);
    if ((v >> i) & 1u) data_.back() |= static_cast<std::uint8_t>(0x80u >> bit_count_);
    bit_count_ = (bit_count_ + 1) % 8;
  }
  return *this;
}

ByteBuilder& ByteBuilder::sbits(unsigned n, std::int32_t v) {
  // Keeps the low n bits of the two's complement: -3 in 4 bits is 1101. Shifting by 32 would be
  // undefined, hence the separate case.
  return ubits(n, static_cast<std::uint32_t>(v) & (n == 32 ? ~0u : ((1u << n) - 1)));
}

std::vector<std::uint8_t> ByteBuilder::prefix(std::size_t n) const {
  return std::vector<std::uint8_t>(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(n));
}

ByteVec bytes(std::initializer_list<int> values) {
  ByteVec out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

void append(ByteVec& out, const ByteVec& more) { out.insert(out.end(), more.begin(), more.end()); }

void append_u16(ByteVec& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void append_u32(ByteVec& out, std::uint32_t v) {
  append_u16(out, static_cast<std::uint16_t>(v));
  append_u16(out, static_cast<std::uint16_t>(v >> 16));
}

void append_str(ByteVec& out, std::string_view s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

ByteVec tag(std::uint16_t code, const ByteVec& body) {
  ByteVec out;
  // 63 is 0x3F, the mark of the long form, so 62 is the longest short body.
  if (body.size() < 63) {
    append_u16(out, static_cast<std::uint16_t>((code << 6) | body.size()));
  } else {
    append_u16(out, static_cast<std::uint16_t>((code << 6) | 0x3F));
    append_u32(out, static_cast<std::uint32_t>(body.size()));
  }
  append(out, body);
  return out;
}

read::Reader reader_of(const ByteVec& data, std::uint8_t version) {
  return read::Reader(swf::Bytes(data.data(), data.size()), version);
}

}  // namespace swf::testing
