/*
 * Implements the bounds-tested reads. The fixed-size reads go through read_bytes, which asks
 * end_of before moving, so the presence test lives in one place. Numbers are assembled by shifts,
 * which makes them independent of the machine's byte order.
 */
#include "flv/reader.hpp"

#include <bit>
#include <cstring>

namespace flv {

Result<std::uint64_t> Reader::seek(SeekFrom mode, std::int64_t offset) {
  std::uint64_t target = 0;
  switch (mode) {
    case SeekFrom::Start: position_ = static_cast<std::uint64_t>(offset); return position_;
    // Unsigned arithmetic wraps without undefined behaviour, and the sign test below catches the
    // result: in a 10-byte buffer, offset 4 gives 6, while 12 gives -2 and is refused.
    case SeekFrom::End: target = static_cast<std::uint64_t>(source_.size()) - static_cast<std::uint64_t>(offset); break;
    case SeekFrom::Current: target = position_ + static_cast<std::uint64_t>(offset); break;
  }
  if (static_cast<std::int64_t>(target) < 0) {
    return std::unexpected(Error::io(IoErrorKind::InvalidInput, "invalid seek to a negative or overflowing position"));
  }
  position_ = target;
  return position_;
}

Result<std::uint64_t> Reader::end_of(std::uint64_t size) const {
  std::uint64_t end = 0;
  // Without this test, a position near 2^64 could wrap to a small end and pass the length check.
  if (__builtin_add_overflow(position_, size, &end)) return std::unexpected(Error::position_overflow());
  // An end equal to the buffer's length fits. From a position beyond the buffer, even a size of 0
  // fails.
  if (end > source_.size()) return std::unexpected(Error::end_of_data(size));
  return end;
}

Result<Bytes> Reader::read_bytes(std::uint64_t size) {
  std::uint64_t end = OSTREL_TRY(end_of(size));
  Bytes bytes = range(position_, end);
  position_ = end;
  return bytes;
}

Result<std::uint8_t> Reader::read_u8() {
  Bytes b = OSTREL_TRY(read_bytes(1));
  return b[0];
}

Result<std::uint16_t> Reader::read_u16() {
  Bytes b = OSTREL_TRY(read_bytes(2));
  return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

Result<std::uint32_t> Reader::read_u24() {
  Bytes b = OSTREL_TRY(read_bytes(3));
  return (std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 8) | b[2];
}

Result<std::uint32_t> Reader::read_u32() {
  Bytes b = OSTREL_TRY(read_bytes(4));
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

Result<std::int16_t> Reader::read_i16() {
  std::uint16_t raw = OSTREL_TRY(read_u16());
  return static_cast<std::int16_t>(raw);
}

Result<double> Reader::read_f64() {
  Bytes b = OSTREL_TRY(read_bytes(8));
  std::uint64_t raw = 0;
  // The first byte ends up highest, so 3F F0 and six zero bytes become 1.0.
  for (std::uint8_t byte : b) raw = (raw << 8) | byte;
  return std::bit_cast<double>(raw);
}

}  // namespace flv
