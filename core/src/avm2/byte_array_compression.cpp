// Whole-buffer compression of ByteArrays: zlib (RFC 1950) and raw deflate
// (RFC 1951) streams through zlib, the .lzma format through liblzma.
#include <algorithm>

#include <fmt/format.h>
#include <lzma.h>
#include <zlib.h>

#include "core/avm2/byte_array.hpp"

namespace kestrune::avm2 {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Outcome = base::Result<Bytes, std::string>;

// Output is gathered in pieces of 64 KiB, held on the stack, because the unpacked size is not
// known beforehand.
constexpr std::size_t kChunk = 64 * 1024;
// The decoder's memory for its dictionary: room for the largest preset's
// 64 MiB, far below the 4 GiB a forged header may ask for.
constexpr std::uint64_t kLzmaMemoryLimit = 80u << 20;
// Level 6, the format's default: level 9 would take the encoder 674 MiB.
constexpr std::uint32_t kLzmaPreset = 6;

std::string too_long(std::size_t cap) { return fmt::format("the result would pass {} bytes", cap); }

// zlib leaves msg null for some codes, such as a stream that wants a preset dictionary; the number
// then has to do.
std::string zlib_error(const z_stream& stream, int code) {
  if (stream.msg) return stream.msg;
  return fmt::format("zlib error {}", code);
}

// 15 asks for a 32 KiB window with the zlib header and checksum. The negative value is zlib's sign
// for the same window with neither, which is raw deflate.
int window_bits(Compression algorithm) { return algorithm == Compression::Zlib ? 15 : -15; }

// Compresses in one call: deflateBound gives room for the worst case, so a single Z_FINISH must
// reach the end of the stream and any other code is an error. The bound depends on the stream's
// settings, so it is asked for after deflateInit2.
Outcome deflate_bytes(std::span<const std::uint8_t> bytes, Compression algorithm) {
  z_stream stream{};
  int code = deflateInit2(&stream, 9, Z_DEFLATED, window_bits(algorithm), 8, Z_DEFAULT_STRATEGY);
  if (code != Z_OK) return std::unexpected(zlib_error(stream, code));
  Bytes out;
  try {
    out.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  } catch (const std::bad_alloc&) {
    // The zlib state is not owned by a destructor, so each way out after a successful init has to
    // end it by hand.
    deflateEnd(&stream);
    return std::unexpected(std::string("out of memory"));
  }
  // zlib's input pointer is not const by default, though the input is only read.
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  code = deflate(&stream, Z_FINISH);
  const std::size_t written = stream.total_out;
  deflateEnd(&stream);
  if (code != Z_STREAM_END) return std::unexpected(zlib_error(stream, code));
  out.resize(written);
  return out;
}

// Unpacks chunk by chunk until the stream marks its own end; input bytes after that mark are
// ignored.
Outcome inflate_bytes(std::span<const std::uint8_t> bytes, Compression algorithm, std::size_t cap) {
  z_stream stream{};
  int code = inflateInit2(&stream, window_bits(algorithm));
  if (code != Z_OK) return std::unexpected(zlib_error(stream, code));
  Bytes out;
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::uint8_t chunk[kChunk];
  for (;;) {
    stream.next_out = chunk;
    stream.avail_out = kChunk;
    code = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = kChunk - stream.avail_out;
    // Tested before the append, so the result never passes the cap. With a cap of 100000, a first
    // full chunk of 65536 is kept and a second one, making 131072, is refused.
    if (out.size() + produced > cap) {
      inflateEnd(&stream);
      return std::unexpected(too_long(cap));
    }
    out.insert(out.end(), chunk, chunk + produced);
    if (code == Z_STREAM_END) break;
    // Z_BUF_ERROR means no progress was possible. As the output chunk was empty before the call,
    // having no input left means the data was cut short; empty input ends here too.
    if (code == Z_BUF_ERROR && stream.avail_in == 0) {
      inflateEnd(&stream);
      return std::unexpected(std::string("unexpected end of the compressed data"));
    }
    if (code != Z_OK && code != Z_BUF_ERROR) {
      // The message is copied out of the stream before the stream is ended.
      std::string error = zlib_error(stream, code);
      inflateEnd(&stream);
      return std::unexpected(std::move(error));
    }
  }
  inflateEnd(&stream);
  return out;
}

std::string lzma_error(lzma_ret code) {
  switch (code) {
    case LZMA_MEM_ERROR: return "out of memory";
    case LZMA_MEMLIMIT_ERROR: return "the data needs more memory than the decoder may take";
    case LZMA_FORMAT_ERROR: return "the data is not in the .lzma format";
    case LZMA_OPTIONS_ERROR: return "unsupported compression options";
    case LZMA_DATA_ERROR: return "the compressed data is corrupt";
    case LZMA_BUF_ERROR: return "unexpected end of the compressed data";
    default: return fmt::format("liblzma error {}", static_cast<int>(code));
  }
}

// Runs an lzma stream over the input in chunks, up to `cap` output bytes.
Outcome run_lzma(lzma_stream& stream, std::span<const std::uint8_t> bytes, std::size_t cap) {
  Bytes out;
  stream.next_in = bytes.data();
  stream.avail_in = bytes.size();
  std::uint8_t chunk[kChunk];
  for (;;) {
    stream.next_out = chunk;
    stream.avail_out = kChunk;
    // The whole input is present from the start, so LZMA_FINISH is right on each call, and liblzma
    // wants the same action until the end. LZMA_OK asks for another round; truncated input makes
    // no progress and soon gives LZMA_BUF_ERROR, which ends the loop.
    const lzma_ret code = lzma_code(&stream, LZMA_FINISH);
    const std::size_t produced = kChunk - stream.avail_out;
    if (out.size() + produced > cap) {
      lzma_end(&stream);
      return std::unexpected(too_long(cap));
    }
    out.insert(out.end(), chunk, chunk + produced);
    if (code == LZMA_STREAM_END) break;
    if (code != LZMA_OK) {
      lzma_end(&stream);
      return std::unexpected(lzma_error(code));
    }
  }
  lzma_end(&stream);
  return out;
}

}  // namespace

base::Result<std::vector<std::uint8_t>, std::string> compress_bytes(std::span<const std::uint8_t> bytes,
                                                                     Compression algorithm) {
  if (algorithm != Compression::Lzma) return deflate_bytes(bytes, algorithm);
  lzma_options_lzma options;
  // This call returns true on failure, unlike the lzma_ret functions around it.
  if (lzma_lzma_preset(&options, kLzmaPreset)) return std::unexpected(std::string("unsupported preset"));
  lzma_stream stream = LZMA_STREAM_INIT;
  if (const lzma_ret code = lzma_alone_encoder(&stream, &options); code != LZMA_OK)
    return std::unexpected(lzma_error(code));
  // Compression has no cap: the largest size_t can't be passed.
  return run_lzma(stream, bytes, ~std::size_t{0});
}

base::Result<std::vector<std::uint8_t>, std::string> decompress_bytes(std::span<const std::uint8_t> bytes,
                                                                       Compression algorithm, std::size_t cap) {
  if (algorithm != Compression::Lzma) return inflate_bytes(bytes, algorithm, cap);
  lzma_stream stream = LZMA_STREAM_INIT;
  // A header that asks for more than the limit is not refused here but by the first lzma_code
  // calls, and comes back from run_lzma as an error text.
  if (const lzma_ret code = lzma_alone_decoder(&stream, kLzmaMemoryLimit); code != LZMA_OK)
    return std::unexpected(lzma_error(code));
  return run_lzma(stream, bytes, cap);
}

}  // namespace kestrune::avm2
