#pragma once
// The SWF container: the 8-byte file header (signatures FWS/GFX plain, CWS/CFX
// zlib, ZWS LZMA), the movie header (stage size, frame rate, frame count), and
// decompress_swf, which turns a whole file into its HeaderExt and the
// decompressed tag stream. Everything it logs goes to the target "swf::read".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "swf/asset_tags.hpp"
#include "swf/error.hpp"
#include "swf/types.hpp"

namespace swf {

enum class Compression : std::uint8_t { None, Zlib, Lzma };

struct Header {
  Compression compression = Compression::None;
  std::uint8_t version = 0;
  Rectangle stage_size;
  Fixed8 frame_rate;  // the raw word, taken as signed
  std::uint16_t num_frames = 0;
  bool operator==(const Header&) const = default;
};

struct HeaderExt {
  Header header;
  FileAttributes file_attributes;
  std::optional<Color> background_color;
  // The declared length exactly as the file header gives it.
  std::uint32_t uncompressed_len = 0;
  bool operator==(const HeaderExt&) const = default;
};

struct DecompressedSwf {
  HeaderExt header;
  // The body after the movie header: it begins at the first tag header.
  std::vector<std::uint8_t> data;
};

namespace read {

// The largest body decompress_swf produces. A declared length allows up to
// 4 GiB and both codecs can expand a small input that far; beyond this size
// the body is cut (logged as a decompression error) instead of exhausting memory.
inline constexpr std::size_t MAX_DECOMPRESSED_LEN = std::size_t{256} << 20;

// Failures: IoError (fewer than 8 bytes, the LZMA body or the frame rate and
// count missing), InvalidData "Invalid SWF", "Invalid SWF version", "Malformed
// SWF length", "Unable to decompress LZMA SWF.", or the stage rectangle's error.
// A corrupt or truncated zlib body is only logged ("Error decompressing SWF:
// {}"); a length that differs from the declared one only warns.
Result<DecompressedSwf> decompress_swf(Bytes file);

}  // namespace read
}  // namespace swf
