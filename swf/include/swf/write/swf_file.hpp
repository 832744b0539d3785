#pragma once
// Writing a whole SWF file: the signature, version and uncompressed length,
// then the movie header and the tag list, plain (FWS), as one zlib stream at
// level 9 (CWS) or LZMA-compressed (ZWS: the compressed length, the 5 LZMA
// property bytes, the compressed data with its end marker). Every tag is
// written to memory first, so a tag the writer refuses reaches no sink.
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "swf/container.hpp"
#include "swf/error.hpp"
#include "swf/tag.hpp"

namespace swf::write {

// A destination of bytes. `write` takes what it can of `bytes` and says how
// many it took; taking nothing of a non-empty slice fails the file.
class Sink {
public:
  virtual ~Sink() = default;
  virtual Result<std::size_t> write(std::span<const std::uint8_t> bytes) = 0;
};

class VectorSink final : public Sink {
public:
  explicit VectorSink(std::vector<std::uint8_t>& out) : out_(&out) {}
  Result<std::size_t> write(std::span<const std::uint8_t> bytes) override;

private:
  std::vector<std::uint8_t>* out_;
};

// Writes to an open stdio stream (an interrupted write is retried).
class FileSink final : public Sink {
public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  Result<std::size_t> write(std::span<const std::uint8_t> bytes) override;

private:
  std::FILE* file_;
};

Result<void> write_swf_file(const Header& header, std::span<const Tag> tags, Sink& sink);
// The file as bytes.
Result<std::vector<std::uint8_t>> write_swf(const Header& header, std::span<const Tag> tags);

}  // namespace swf::write
