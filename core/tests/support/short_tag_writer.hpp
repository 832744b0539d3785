#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/swf_movie.hpp"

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

// A one-frame SWF 10 movie of ActionScript 3 around the tags written.
inline std::shared_ptr<const SwfMovie> one_frame_as3_movie(const ShortTagWriter& w, std::string url) {
  auto movie = std::make_shared<SwfMovie>();
  movie->data = w.bytes;
  movie->header.header.version = 10;
  movie->header.header.num_frames = 1;
  movie->header.uncompressed_len = static_cast<std::uint32_t>(w.bytes.size() + 21);
  movie->encoding = SwfEncoding::Utf8;
  movie->url = std::move(url);
  movie->header.file_attributes = swf::FileAttributes(swf::FileAttributes::IS_ACTION_SCRIPT_3);
  return movie;
}

}  // namespace kestrune::test
