// Sniffing, inflating and the byte-level fix-ups of SWF JPEG data.
#include <zlib.h>

#include <algorithm>
#include <array>

#include "base/log.hpp"
#include "render/log_targets.hpp"
#include "render/utils.hpp"

namespace render::utils {
namespace {

// The size test has to come first: std::equal reads prefix.size() elements from data without any
// check of its own.
bool starts_with(std::span<const std::uint8_t> data, std::span<const std::uint8_t> prefix) {
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

// An end-of-image marker followed by a start-of-image marker. It is both a signature to recognise
// and a sequence to cut out.
constexpr std::array<std::uint8_t, 4> SPURIOUS_PAIR = {0xFF, 0xD9, 0xFF, 0xD8};

}  // namespace

ImageFormat determine_image_format(std::span<const std::uint8_t> data) {
  if (data.size() < 2) return ImageFormat::Unknown;
  // Tested before the four-byte minimum, so a bare FF D8 already counts as JPEG.
  if (data[0] == 0xFF && data[1] == 0xD8) return ImageFormat::Jpeg;
  if (data.size() < 4) return ImageFormat::Unknown;
  static constexpr std::array<std::uint8_t, 4> JPEG_XR = {0x49, 0x49, 0xBC, 0x01};
  if (starts_with(data, JPEG_XR)) return ImageFormat::JpegXr;
  // Such data begins with FF D9, so the plain JPEG test misses it; prepare_jpeg_data later drops
  // these four bytes.
  if (starts_with(data, SPURIOUS_PAIR)) return ImageFormat::Jpeg;
  static constexpr std::array<std::uint8_t, 8> PNG = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (starts_with(data, PNG)) return ImageFormat::Png;
  if (data.size() >= 6 && data[0] == 0x47 && data[1] == 0x49 && data[2] == 0x46 && data[3] == 0x38 &&
      (data[4] == 0x37 || data[4] == 0x39) && data[5] == 0x61) {
    return ImageFormat::Gif;
  }
  return ImageFormat::Unknown;
}

// Returns at most max_len bytes. Reaching the cap is a success even if the stream goes on, and a
// stream that ends properly before it gives a shorter result; input that stops mid-stream is an
// error.
base::Result<std::vector<std::uint8_t>, Error> decompress_zlib(std::span<const std::uint8_t> data,
                                                               std::size_t max_len) {
  std::vector<std::uint8_t> out;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::unexpected(Error::invalid_zlib("cannot initialise inflater"));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(data.size(), UINT32_MAX));
  // Grow by doubling from a guess, never past the cap.
  std::size_t capacity = std::min(max_len, std::max<std::size_t>(data.size() * 4, 256));
  int status = Z_OK;
  while (out.size() < max_len) {
    // With 100 bytes of input and a cap of 1000, the capacity goes 400, 800, 1000.
    if (out.size() == capacity) capacity = std::min(max_len, capacity * 2);
    const std::size_t produced = out.size();
    out.resize(capacity);
    stream.next_out = out.data() + produced;
    stream.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity - produced, UINT32_MAX));
    status = inflate(&stream, Z_NO_FLUSH);
    out.resize(capacity - stream.avail_out);
    if (status == Z_STREAM_END) break;
    if (status != Z_OK) {
      std::string message = stream.msg ? stream.msg : zError(status);
      // The loop always offers output space, so a buffer error can only mean that the input ran
      // out.
      if (status == Z_BUF_ERROR) message = "unexpected end of compressed data";
      inflateEnd(&stream);
      return std::unexpected(Error::invalid_zlib(std::move(message)));
    }
  }
  inflateEnd(&stream);
  return out;
}

// Joins two JPEG streams into one by dropping the last two bytes of the tables and the first two
// of the data, where the end and start markers belong. The bytes dropped are not checked.
MaybeOwnedBytes glue_tables_to_jpeg(std::span<const std::uint8_t> data,
                                    std::optional<std::span<const std::uint8_t>> tables) {
  if (!tables || tables->size() < 2) return MaybeOwnedBytes(data);
  std::vector<std::uint8_t> glued(tables->begin(), tables->end() - 2);
  if (data.size() >= 2) glued.insert(glued.end(), data.begin() + 2, data.end());
  return MaybeOwnedBytes(std::move(glued));
}

MaybeOwnedBytes prepare_jpeg_data(std::span<const std::uint8_t> data) {
  std::span<const std::uint8_t> view = data;
  std::vector<std::uint8_t> owned;
  bool is_owned = false;
  if (data.size() >= 4) {
    if (starts_with(data, SPURIOUS_PAIR)) {
      view = data.subspan(4);
    } else {
      std::size_t pos = 0;
      // Four readable bytes cover a marker with its length, or the whole spurious pair.
      while (pos + 4 <= data.size() && data[pos] == 0xFF) {
        const std::uint8_t marker = data[pos + 1];
        if (marker == 0xC0) break;  // start of frame: the tables are over
        if (marker == 0xD9 && data[pos + 2] == 0xFF && data[pos + 3] == 0xD8) {
          owned.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(pos));
          owned.insert(owned.end(), data.begin() + static_cast<std::ptrdiff_t>(pos) + 4, data.end());
          is_owned = true;
          break;
        }
        // These markers stand alone, with no length field after them.
        if (marker >= 0xD0 && marker <= 0xD9) {
          pos += 2;
        } else {
          // The big-endian length counts its own two bytes but not the marker: FF DB 00 43 moves
          // pos by 2 + 67 = 69.
          pos += 2 + ((std::size_t{data[pos + 2]} << 8) | data[pos + 3]);
        }
      }
    }
  }
  const std::span<const std::uint8_t> current = is_owned ? std::span<const std::uint8_t>(owned) : view;
  if (current.size() < 2 || current[current.size() - 2] != 0xFF || current[current.size() - 1] != 0xD9) {
    base::log::warn(LOG_TARGET_BITMAP, "JPEG is missing EOI marker and may not decode properly");
    // If owned is already filled, current points into it, and assigning it to itself would be
    // invalid.
    if (!is_owned) owned.assign(current.begin(), current.end());
    owned.push_back(0xFF);
    owned.push_back(0xD9);
    is_owned = true;
  }
  return is_owned ? MaybeOwnedBytes(std::move(owned)) : MaybeOwnedBytes(view);
}

}  // namespace render::utils
