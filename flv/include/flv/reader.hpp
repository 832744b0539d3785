#pragma once
// flv::Reader: a borrowed byte buffer and a read position.
//
// The buffer may be a stream that is still downloading, so the position may lie
// beyond its end (a tag whose declared body has not arrived yet). Every read
// tests that its bytes are present before it moves the position; a read that
// does not fit fails with EndOfData and leaves the position where it was.
// Numbers are big-endian. Byte ranges handed out borrow from the buffer.
#include <cstdint>
#include <span>

#include "flv/error.hpp"

namespace flv {

using Bytes = std::span<const std::uint8_t>;

enum class SeekFrom : std::uint8_t { Start, End, Current };

class Reader {
public:
  explicit Reader(Bytes source, std::uint64_t position = 0) : source_(source), position_(position) {}

  Bytes source() const { return source_; }
  std::uint64_t position() const { return position_; }

  // Start: position = offset (any value, read as unsigned). End: buffer length
  // minus offset. Current: position plus offset. A result below zero, taken as
  // a signed 64-bit number, is refused with the invalid-input I/O error and the
  // position stays. Returns the new position.
  [[nodiscard]] Result<std::uint64_t> seek(SeekFrom mode, std::int64_t offset);

  // The position just past `size` bytes read at the current position, once
  // they are known to be present.
  [[nodiscard]] Result<std::uint64_t> end_of(std::uint64_t size) const;

  [[nodiscard]] Result<Bytes> read_bytes(std::uint64_t size);
  [[nodiscard]] Result<std::uint8_t> read_u8();
  [[nodiscard]] Result<std::uint16_t> read_u16();
  [[nodiscard]] Result<std::uint32_t> read_u24();
  [[nodiscard]] Result<std::uint32_t> read_u32();
  [[nodiscard]] Result<std::int16_t> read_i16();
  [[nodiscard]] Result<double> read_f64();

  // The bytes from `start` to `end`, which must already be known to lie inside
  // the buffer.
  Bytes range(std::uint64_t start, std::uint64_t end) const {
    return source_.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  }

  // Moves without testing; for returning to a position read earlier.
  void set_position(std::uint64_t position) { position_ = position; }

private:
  Bytes source_;
  std::uint64_t position_;
};

// Header and tag reads refuse positions from here on: they cannot be offsets
// into any buffer this machine can hold.
inline constexpr std::uint64_t kMaxReadablePosition = std::uint64_t{1} << 63;

}  // namespace flv
