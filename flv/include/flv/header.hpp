#pragma once
// flv::Header: the 9 bytes at the start of an FLV file.
#include <cstdint>

#include "flv/reader.hpp"

namespace flv {

struct Header {
  std::uint8_t version = 0;
  // Stored as read; files that follow the format set bit 0 for video and bit 2
  // for audio.
  std::uint8_t type_flags = 0;
  // The header's own length; the first tag starts here.
  std::uint32_t data_offset = 0;

  // Reads the header at the reader's position; on success the position becomes
  // the data offset (an absolute position, so a longer header is skipped).
  [[nodiscard]] static Result<Header> parse(Reader& reader);

  friend bool operator==(const Header&, const Header&) = default;
};

}  // namespace flv
