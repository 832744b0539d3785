#include "swf/container.hpp"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "base/log.hpp"
#include "swf/read.hpp"
#include "swf/tag.hpp"

namespace swf::read {

namespace {

constexpr std::string_view LOG_TARGET = "swf::read";
constexpr std::size_t MAX_INITIAL_CAPACITY = std::size_t{128} << 20;

// The first reservation for a body of `limit` bytes decoded from `input_len`
// bytes: never the declared size alone, which may be far beyond what the input
// can really hold; the buffer grows as decoded data arrives.
std::size_t initial_capacity(std::size_t limit, std::size_t input_len, std::size_t expansion) {
  std::size_t guess = std::max<std::size_t>(input_len * expansion, std::size_t{1} << 20);
  return std::min({limit, MAX_INITIAL_CAPACITY, guess});
}

// Grows `out` so that at least some bytes are free, without passing `limit`.
// Returns the number of free bytes.
std::size_t make_room(std::vector<std::uint8_t>& out, std::size_t used, std::size_t limit) {
  if (out.size() == used) {
    std::size_t grown = std::max<std::size_t>(used * 2, 64 * 1024);
    out.resize(std::min(grown, limit));
  }
  return out.size() - used;
}

// Inflates up to `limit` bytes. A corrupt or truncated stream keeps what was
// decoded and returns the error text.
std::optional<std::string> inflate_body(Bytes body, std::size_t limit, std::vector<std::uint8_t>& out) {
  out.clear();
  out.reserve(initial_capacity(limit, body.size(), 4));
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::string("out of memory");
  stream.next_in = const_cast<Bytef*>(body.data());
  std::size_t in_left = body.size();
  std::size_t used = 0;
  std::optional<std::string> failure;
  while (used < limit) {
    std::size_t room = make_room(out, used, limit);
    // zlib counts in 32-bit units: feed and drain in pieces.
    constexpr std::size_t PIECE = 1u << 30;
    std::size_t in_now = std::min(in_left, PIECE);
    stream.avail_in = static_cast<uInt>(in_now);
    stream.next_out = out.data() + used;
    stream.avail_out = static_cast<uInt>(std::min(room, PIECE));
    uInt out_before = stream.avail_out;
    int rc = inflate(&stream, Z_NO_FLUSH);
    in_left -= in_now - stream.avail_in;
    used += out_before - stream.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_OK) continue;
    if (rc == Z_BUF_ERROR && in_left == 0) {
      failure = "unexpected end of file";
      break;
    }
    if (rc == Z_BUF_ERROR) continue;  // no progress possible this round; more room next
    failure = rc == Z_MEM_ERROR
                  ? std::string("out of memory")
                  : fmt::format("corrupt deflate stream{}{}", stream.msg ? ": " : "", stream.msg ? stream.msg : "");
    break;
  }
  inflateEnd(&stream);
  out.resize(used);
  return failure;
}

// Decodes an LZMA body: the 5-byte properties header, then the coded data, with
// the unpacked size given by the caller. Any failure is the caller's error.
bool decode_lzma(Bytes body, std::size_t unpacked_size, std::vector<std::uint8_t>& out) {
  if (body.size() < 5) return false;
  // Rebuild the stand-alone header the decoder wants: properties, dictionary
  // size, and the 64-bit unpacked size.
  std::array<std::uint8_t, 13> header{};
  std::memcpy(header.data(), body.data(), 5);
  std::uint32_t dict_size;
  std::memcpy(&dict_size, body.data() + 1, 4);
  // A dictionary larger than the whole output is never used: clamp it so that a
  // forged size cannot make the decoder reserve gigabytes.
  std::uint32_t useful = static_cast<std::uint32_t>(std::max<std::size_t>(unpacked_size, 4096));
  if (dict_size > useful) dict_size = useful;
  std::memcpy(header.data() + 1, &dict_size, 4);
  std::uint64_t size64 = unpacked_size;
  std::memcpy(header.data() + 5, &size64, 8);

  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK) return false;
  out.clear();
  out.reserve(initial_capacity(unpacked_size, body.size(), 8));
  std::size_t used = 0;
  auto run = [&](Bytes in, lzma_action action) {
    stream.next_in = in.data();
    stream.avail_in = in.size();
    while (true) {
      if (used == out.size()) {
        std::size_t grown = std::max<std::size_t>(used * 2, 64 * 1024);
        out.resize(std::min(grown, unpacked_size));
      }
      stream.next_out = out.data() + used;
      stream.avail_out = out.size() - used;
      std::size_t before = stream.avail_out;
      lzma_ret rc = lzma_code(&stream, action);
      used += before - stream.avail_out;
      if (rc != LZMA_OK) return rc;
      if (action == LZMA_RUN && stream.avail_in == 0) return rc;
    }
  };
  lzma_ret rc = run(Bytes(header.data(), header.size()), LZMA_RUN);
  if (rc == LZMA_OK) rc = run(body.subspan(5), LZMA_FINISH);
  bool ok = rc == LZMA_STREAM_END;
  lzma_end(&stream);
  out.resize(used);
  return ok;
}

}  // namespace

Result<DecompressedSwf> decompress_swf(Bytes file) {
  if (file.size() < 3) return std::unexpected(Error::eof_fill());
  Compression compression;
  std::string_view signature(reinterpret_cast<const char*>(file.data()), 3);
  if (signature == "FWS" || signature == "GFX") {
    compression = Compression::None;
  } else if (signature == "CWS" || signature == "CFX") {
    compression = Compression::Zlib;
  } else if (signature == "ZWS") {
    compression = Compression::Lzma;
  } else {
    return std::unexpected(Error::invalid_data("Invalid SWF"));
  }
  if (file.size() < 8) return std::unexpected(Error::eof_fill());
  std::uint8_t version = file[3];
  std::uint32_t declared;
  std::memcpy(&declared, file.data() + 4, 4);
  if (version == 0) return std::unexpected(Error::invalid_data("Invalid SWF version"));
  if (declared < 8) return std::unexpected(Error::invalid_data("Malformed SWF length"));

  Bytes body = file.subspan(8);
  std::size_t limit = declared - 8;
  std::size_t cap = std::min(limit, MAX_DECOMPRESSED_LEN);
  DecompressedSwf result;
  std::vector<std::uint8_t>& data = result.data;
  std::optional<std::string> failure;

  switch (compression) {
    case Compression::None: {
      std::size_t n = std::min(body.size(), cap);
      data.assign(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n));
      break;
    }
    case Compression::Zlib:
      if (version < 6)
        base::log::warn(LOG_TARGET, "zlib compressed SWF is version {} but minimum version is 6", version);
      failure = inflate_body(body, cap, data);
      break;
    case Compression::Lzma:
      if (version < 13) {
        base::log::warn(LOG_TARGET, "LZMA compressed SWF is version {} but minimum version is 13", version);
      }
      if (body.size() < 4) return std::unexpected(Error::eof_fill());
      if (!decode_lzma(body.subspan(4), cap, data)) {
        return std::unexpected(Error::invalid_data("Unable to decompress LZMA SWF."));
      }
      break;
  }
  if (!failure && limit > cap && data.size() == cap) {
    failure = fmt::format("decompressed body exceeds {} bytes", MAX_DECOMPRESSED_LEN);
  }
  if (failure) base::log::error(LOG_TARGET, "Error decompressing SWF: {}", *failure);
  if (data.size() + 8 != declared) base::log::warn(LOG_TARGET, "SWF length doesn't match header, may be corrupt");

  // The movie header.
  Reader reader(Bytes(data.data(), data.size()), version);
  Header header;
  header.compression = compression;
  header.version = version;
  header.stage_size = OSTREL_TRY(reader.read_rectangle());
  if (reader.size() < 4) return std::unexpected(Error::eof());
  header.frame_rate = *reader.read_fixed8();
  header.num_frames = *reader.read_u16();
  std::size_t header_len = data.size() - reader.size();
  data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(header_len));

  result.header.header = header;
  result.header.uncompressed_len = declared;

  // File attributes come only from the very first tag; the background colour
  // from the first SetBackgroundColor among the current tag and the next one.
  Reader tags(Bytes(data.data(), data.size()), version);
  auto tag = read_tag(tags);
  if (tag && tag->is<FileAttributes>()) {
    result.header.file_attributes = *tag->get_if<FileAttributes>();
    tag = read_tag(tags);
  }
  for (int looked = 0; looked < 2; ++looked) {
    if (looked == 1) tag = read_tag(tags);
    if (tag && tag->is<SetBackgroundColor>()) {
      result.header.background_color = tag->get_if<SetBackgroundColor>()->color;
      break;
    }
  }
  return result;
}

}  // namespace swf::read
