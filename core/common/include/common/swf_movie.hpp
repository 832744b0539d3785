#pragma once
// SwfMovie: one SWF file made ready for the engine (its header, decompressed tag
// stream, origin, parameters, text encoding and sandbox), shared by reference
// counting once built. SwfSlice: a shared movie plus a byte range of its tag
// stream, the way tag bodies are handed around without copying.
//
// Also the two pieces of the loading and timeline subsystems these handles
// need: the movie's url query parameters (SwfMovie::append_url_parameters) and
// the walk over a run of tags (decode_tags) with the DoAction lookup of one
// frame (actions_on_frame).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "swf/container.hpp"
#include "swf/error.hpp"
#include "swf/read.hpp"

namespace kestrune {

// In this order.
enum class SandboxType : std::uint8_t { Remote, LocalWithFile, LocalWithNetwork, LocalTrusted, Application };

std::string_view sandbox_type_name(SandboxType type);
// From the movie's url: "file" gives LocalWithNetwork with the file attribute
// USE_NETWORK_SANDBOX, else LocalWithFile; any other scheme gives Remote; a url
// that does not parse gives LocalWithFile and a warning.
SandboxType infer_sandbox_type(std::string_view url, const swf::HeaderExt& header);

// The encoding a movie's strings are decoded with.
enum class SwfEncoding : std::uint8_t { Windows1252, Utf8 };
std::string_view swf_encoding_name(SwfEncoding encoding);  // "windows-1252", "UTF-8"

struct SwfMovie {
  // The decompressed tag stream: the file body after the movie header.
  std::vector<std::uint8_t> data;
  std::string url;
  std::vector<std::pair<std::string, std::string>> parameters;
  std::optional<std::string> loader_url;
  SwfEncoding encoding = SwfEncoding::Utf8;
  // The length of the file bytes the movie was made from (the compressed size).
  std::size_t compressed_len = 0;
  swf::HeaderExt header;
  // False for the placeholder movies of images, failed loads and empty roots.
  bool is_movie = true;
  bool treat_as_avm1 = false;
  // Made from bytes a script handed over with a sandbox type (Loader.loadBytes).
  bool from_bytes = false;
  bool sandbox_type_explicit = false;
  SandboxType sandbox_type = SandboxType::LocalWithFile;

  // Decompresses `bytes` (a whole SWF file); fails only as decompress_swf does.
  static swf::Result<SwfMovie> from_data(std::span<const std::uint8_t> bytes, std::string url,
                                         std::optional<std::string> loader_url = std::nullopt,
                                         std::optional<SandboxType> sandbox_type = std::nullopt);

  // The placeholder movies, for whatever is not a SWF read from data: each has
  // UTF-8 text and the sandbox type of its url.
  // The movie of nothing: the first root and the stand-in while a load runs.
  static SwfMovie empty(std::uint8_t version, std::optional<std::string> loader_url = std::nullopt);
  // The movie of a failed or unusable load; keeps the url.
  static SwfMovie error_movie(std::string url);
  // Stands for a loaded image of `width` x `height` pixels and `data_len` bytes.
  static SwfMovie fake_with_dimensions(std::string url, bool from_bytes, std::size_t data_len, std::uint32_t width,
                                       std::uint32_t height);
  // Data-less, reporting only a size.
  static SwfMovie fake_with_compressed_len(std::uint8_t version, std::optional<std::string> loader_url,
                                           std::size_t compressed_len);
  // Carries raw bytes that are not a SWF.
  static SwfMovie fake_with_data(std::uint8_t version, std::optional<std::string> loader_url,
                                 std::vector<std::uint8_t> bytes);
  void set_url(std::string new_url) { url = std::move(new_url); }

  std::uint8_t version() const { return header.header.version; }
  bool is_action_script_3() const;
  // Appends the url's query pairs, percent- and form-decoded, to `parameters`.
  // A url that does not parse logs a warning and appends nothing.
  void append_url_parameters();
  // header, the length of data, url, loader_url, parameters, encoding,
  // compressed_len, is_movie, sandbox_type.
  std::string debug() const;
};

class SwfSlice {
public:
  // The whole tag stream of the movie.
  explicit SwfSlice(std::shared_ptr<const SwfMovie> movie);
  // A range of it; start <= end <= the movie's data length (checked when bytes are asked for).
  SwfSlice(std::shared_ptr<const SwfMovie> movie, std::size_t start, std::size_t end);

  const std::shared_ptr<const SwfMovie>& movie() const { return movie_; }
  std::size_t start() const { return start_; }
  std::size_t end() const { return end_; }
  std::size_t len() const { return end_ - start_; }
  bool empty() const { return start_ == end_; }

  // The bytes from start to end. A broken range ends the process.
  std::span<const std::uint8_t> data() const;
  // A reader over the bytes from `offset` to the end, with the movie's version.
  // An offset past the slice's length ends the process.
  swf::read::Reader read_from(std::size_t offset) const;
  // When `view` starts inside this slice, a slice of the same movie from there
  // for the view's length, cut at this slice's end; otherwise an empty slice.
  SwfSlice to_subslice(std::span<const std::uint8_t> view) const;

private:
  std::shared_ptr<const SwfMovie> movie_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

namespace tag_utils {

enum class ControlFlow : std::uint8_t { Continue, Exit };

// Whether the handler stopped the walk.
enum class DecodeResult : std::uint8_t { Complete, Stopped };

using TagHandler =
    std::function<swf::Result<ControlFlow>(swf::read::Reader& body, std::uint16_t code, std::uint32_t length)>;

// Reads tag headers one by one and hands each named tag (its body in a reader
// of its own) to the handler; unnamed codes are skipped with a log record. A
// tag whose declared length runs past the end logs "Unexpected EOF when
// reading tag", moves the reader to the end and stops without failing.
swf::Result<DecodeResult> decode_tags(swf::read::Reader& reader, const TagHandler& handler);

}  // namespace tag_utils

// The DoAction bodies of one frame (counted from 1) of a clip whose tag stream
// is `clip_tags` and whose frame count is `frame_count`, in tag order.
std::vector<SwfSlice> actions_on_frame(const SwfSlice& clip_tags, std::uint16_t frame_count, std::uint16_t frame);

}  // namespace kestrune
