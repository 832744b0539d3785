/*
 * Reads the header field by field, then jumps to the offset it states. Failures return to the
 * starting position, so a caller can retry once more bytes arrive.
 */
#include "flv/header.hpp"

#include <algorithm>
#include <array>

namespace flv {

Result<Header> Header::parse(Reader& reader) {
  if (reader.position() >= kMaxReadablePosition) {
    return std::unexpected(Error::io(IoErrorKind::InvalidInput, "read position beyond the largest signed offset"));
  }
  const std::uint64_t start = reader.position();
  auto fail = [&](Error error) -> Result<Header> {
    // Each read moves the position by itself: with 5 bytes present, the offset read would fail
    // with the position already at 5.
    reader.set_position(start);
    return std::unexpected(error);
  };
  static constexpr std::array<std::uint8_t, 3> kSignature = {'F', 'L', 'V'};
  auto signature = reader.read_bytes(3);
  if (!signature) return fail(signature.error());
  if (!std::equal(signature->begin(), signature->end(), kSignature.begin())) {
    return fail(Error::of(ErrorKind::BadSignature));
  }
  Header header;
  auto version = reader.read_u8();
  if (!version) return fail(version.error());
  auto flags = reader.read_u8();
  if (!flags) return fail(flags.error());
  auto offset = reader.read_u32();
  if (!offset) return fail(offset.error());
  header.version = *version;
  header.type_flags = *flags;
  header.data_offset = *offset;
  // The offset is not compared with the buffer's length; one beyond the end makes the next read
  // fail with EndOfData.
  reader.set_position(header.data_offset);
  return header;
}

}  // namespace flv
