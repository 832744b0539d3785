// The file container: signature, version, uncompressed length and the body,
// plain, zlib (level 9) or LZMA.
#include "swf/write/swf_file.hpp"

#include <cerrno>

#include <lzma.h>
#include <zlib.h>

#include "swf/write/writer.hpp"

namespace swf::write {
namespace {

Error io_error(const char* text) { return Error::io(IoErrorKind::InvalidInput, text); }

// A sink may take part of the data, so the rest is offered again until nothing is left. Zero
// progress counts as an error, or the loop would never end. The min keeps subspan within range if
// a sink reports more than it was given.
Result<void> write_all(Sink& sink, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    std::size_t n = OSTREL_TRY(sink.write(bytes));
    if (n == 0) return std::unexpected(io_error("failed to write whole buffer"));
    bytes = bytes.subspan(std::min(n, bytes.size()));
  }
  return {};
}

Result<std::vector<std::uint8_t>> zlib_compress(std::span<const std::uint8_t> body) {
  // compressBound gives the worst-case size, so one call is enough; compress2 then sets size to
  // the length really used.
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  std::vector<std::uint8_t> out(size);
  if (compress2(out.data(), &size, body.data(), static_cast<uLong>(body.size()), 9) != Z_OK) {
    return std::unexpected(io_error("zlib compression failed"));
  }
  out.resize(size);
  return out;
}

// The stand-alone LZMA layout with an unknown size (all ones) and an end
// marker; the file keeps its properties and data but not the size field.
Result<std::vector<std::uint8_t>> lzma_compress(std::span<const std::uint8_t> body) {
  lzma_options_lzma options;
  // The preset fills in the whole options struct, so the explicit settings below must come after
  // it.
  if (lzma_lzma_preset(&options, 6) != 0) return std::unexpected(io_error("LZMA compression failed"));
  options.dict_size = 0x800000;
  options.lc = 3;
  options.lp = 0;
  options.pb = 2;
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&stream, &options) != LZMA_OK) return std::unexpected(io_error("LZMA compression failed"));
  std::vector<std::uint8_t> out(body.size() + body.size() / 2 + 4096);
  stream.next_in = body.data();
  stream.avail_in = body.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  lzma_ret ret;
  // The input is complete from the start, hence LZMA_FINISH on the first call. LZMA_OK means there
  // is more to do. When the buffer is full it is doubled, and next_out is set again because resize
  // may move the data.
  while ((ret = lzma_code(&stream, LZMA_FINISH)) == LZMA_OK) {
    if (stream.avail_out == 0) {
      std::size_t used = out.size();
      out.resize(out.size() * 2);
      stream.next_out = out.data() + used;
      stream.avail_out = out.size() - used;
    }
  }
  const std::size_t produced = stream.total_out;
  // Released before the result is tested, so success and failure both free the encoder.
  lzma_end(&stream);
  // The header alone has 13 bytes: 5 of properties and 8 of size. The caller cuts at these offsets
  // without a check of its own.
  if (ret != LZMA_STREAM_END || produced < 13) return std::unexpected(io_error("LZMA compression failed"));
  out.resize(produced);
  return out;
}

void append_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

Result<std::size_t> VectorSink::write(std::span<const std::uint8_t> bytes) {
  out_->insert(out_->end(), bytes.begin(), bytes.end());
  return bytes.size();
}

// A short count is returned as it is, and write_all offers the rest again. When nothing was
// written because a signal interrupted the call, the stream's error state is cleared and the write
// repeated.
Result<std::size_t> FileSink::write(std::span<const std::uint8_t> bytes) {
  for (;;) {
    std::size_t n = std::fwrite(bytes.data(), 1, bytes.size(), file_);
    if (n > 0 || bytes.empty()) return n;
    if (errno == EINTR) {
      std::clearerr(file_);
      continue;
    }
    return std::unexpected(io_error("failed to write to the file"));
  }
}

// The body is built and compressed before the sink sees a byte, so a failure up to then leaves the
// sink untouched.
Result<void> write_swf_file(const Header& header, std::span<const Tag> tags, Sink& sink) {
  std::vector<std::uint8_t> body;
  Writer w(body, header.version);
  OSTREL_TRY(w.write_rectangle(header.stage_size));
  w.write_i16(header.frame_rate.raw);
  w.write_u16(header.num_frames);
  OSTREL_TRY(w.write_tag_list(tags));
  if (body.size() > 0xFFFFFFFFu - 8) return std::unexpected(Error::invalid_data("SWF body is too long."));

  std::vector<std::uint8_t> head;
  switch (header.compression) {
    case Compression::None: head = {'F', 'W', 'S'}; break;
    case Compression::Zlib: head = {'C', 'W', 'S'}; break;
    case Compression::Lzma: head = {'Z', 'W', 'S'}; break;
  }
  head.push_back(header.version);
  // The length counts the uncompressed body plus the 8 bytes of signature, version and length. The
  // check above keeps the sum within 32 bits.
  append_u32(head, static_cast<std::uint32_t>(body.size() + 8));

  switch (header.compression) {
    case Compression::None: OSTREL_TRY(write_all(sink, head)); return write_all(sink, body);
    case Compression::Zlib: {
      auto packed = OSTREL_TRY(zlib_compress(body));
      OSTREL_TRY(write_all(sink, head));
      return write_all(sink, packed);
    }
    case Compression::Lzma: {
      auto packed = OSTREL_TRY(lzma_compress(body));
      // For 113 packed bytes the length written is 100. The 5 property bytes go into the head, and
      // the 8 size bytes after them are skipped.
      const std::size_t data_len = packed.size() - 13;
      if (data_len > 0xFFFFFFFFu) return std::unexpected(Error::invalid_data("SWF body is too long."));
      append_u32(head, static_cast<std::uint32_t>(data_len));
      head.insert(head.end(), packed.begin(), packed.begin() + 5);
      OSTREL_TRY(write_all(sink, head));
      return write_all(sink, std::span<const std::uint8_t>(packed).subspan(13));
    }
  }
  // Reached when the compression value matches none of the cases; nothing has been written by
  // then.
  return std::unexpected(Error::invalid_data("Invalid compression."));
}

Result<std::vector<std::uint8_t>> write_swf(const Header& header, std::span<const Tag> tags) {
  std::vector<std::uint8_t> out;
  VectorSink sink(out);
  OSTREL_TRY(write_swf_file(header, tags, sink));
  return out;
}

}  // namespace swf::write
