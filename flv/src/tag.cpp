#include "flv/tag.hpp"

#include <array>

namespace flv {
namespace {

// The tag header's fields in order, by size; each is tested before any is read
// so that a short read reports the field that did not fit.
constexpr std::array<std::uint64_t, 6> kHeaderFields = {4, 1, 3, 3, 1, 3};
constexpr std::uint64_t kHeaderSize = 15;

}  // namespace

Result<Tag> Tag::parse(Reader& reader) {
  const std::uint64_t start = reader.position();
  if (start >= kMaxReadablePosition) {
    return std::unexpected(Error::io(IoErrorKind::InvalidInput, "read position beyond the largest signed offset"));
  }
  std::uint64_t field_end = start;
  for (std::uint64_t size : kHeaderFields) {
    field_end += size;
    if (field_end > reader.source().size()) return std::unexpected(Error::end_of_data(size));
  }

  Reader header(reader.source(), start + 4);
  const std::uint8_t type = *header.read_u8();
  const std::uint32_t data_size = *header.read_u24();
  const std::uint32_t timestamp_low = *header.read_u24();
  const std::uint8_t timestamp_high = *header.read_u8();
  const std::uint32_t stream_id = *header.read_u24();

  Tag tag;
  tag.timestamp = (std::uint32_t{timestamp_high} << 24) | timestamp_low;
  tag.stream_id = stream_id;

  Reader body(reader.source(), start + kHeaderSize);
  auto store = [&tag](auto parsed) -> Result<void> {
    if (parsed) {
      tag.data = std::move(*parsed);
    } else if (parsed.error().is_end_of_data()) {
      return std::unexpected(parsed.error());
    } else {
      tag.data = parsed.error();
    }
    return {};
  };
  Result<void> stored;
  switch (static_cast<TagType>(type)) {
    case TagType::Audio: stored = store(AudioData::parse(body, data_size)); break;
    case TagType::Video: stored = store(VideoData::parse(body, data_size)); break;
    case TagType::Script: stored = store(ScriptData::parse(body, data_size)); break;
    default: tag.data = Error::of(ErrorKind::UnknownTagType, type); break;
  }
  if (!stored) return std::unexpected(stored.error());

  // start < 2^63 and the header and body sizes are below 2^25: no overflow.
  reader.set_position(start + kHeaderSize + data_size);
  return tag;
}

Result<void> Tag::skip_back(Reader& reader) {
  const std::uint64_t start = reader.position();
  const std::uint32_t previous_size = OSTREL_TRY(reader.read_u32());
  if (previous_size == 0) {
    reader.set_position(start);
    // No earlier tag: nothing is missing, so the size carried is 0.
    return std::unexpected(Error::end_of_data(0));
  }
  const std::uint64_t back = std::uint64_t{previous_size} + 4;
  if (start < back) {
    // Left just past the field read.
    return std::unexpected(Error::io(IoErrorKind::InvalidInput, "previous tag starts before the stream"));
  }
  reader.set_position(start - back);
  return {};
}

}  // namespace flv
