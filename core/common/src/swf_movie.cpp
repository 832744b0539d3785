/*
 * Builds movie records from real SWF bytes or as placeholders, and gives bounded access to their
 * tag data. Loading decompresses the input, picks the text encoding and sandbox, and collects the
 * URL's query parameters. A SwfSlice is a range of a movie's data that shares ownership of the
 * movie, so readers made from it need the slice or another owner to stay alive. decode_tags walks
 * such a reader and passes each known tag to a handler, which may stop the walk; actions_on_frame
 * builds on this to gather one frame's action blocks.
 */
#include "common/swf_movie.hpp"

#include <algorithm>
#include <climits>

#include <fmt/format.h>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "swf/tag_code.hpp"
#include "common/url.hpp"

namespace kestrune {

namespace {
constexpr std::string_view SANDBOX_TARGET = "kestrune_common::sandbox";
constexpr std::string_view MOVIE_TARGET = "kestrune_common::swf";
constexpr std::string_view TAG_UTILS_TARGET = "kestrune_common::tag_utils";
}  // namespace

std::string_view sandbox_type_name(SandboxType type) {
  switch (type) {
    case SandboxType::Remote: return "Remote";
    case SandboxType::LocalWithFile: return "LocalWithFile";
    case SandboxType::LocalWithNetwork: return "LocalWithNetwork";
    case SandboxType::LocalTrusted: return "LocalTrusted";
    case SandboxType::Application: return "Application";
  }
  return "?";
}

// Only the scheme decides, except that for file URLs the header's network flag chooses between the
// two local sandboxes. LocalTrusted and Application are never inferred, so a caller has to set
// them explicitly.
SandboxType infer_sandbox_type(std::string_view url, const swf::HeaderExt& header) {
  auto parsed = url::parse_absolute(url);
  if (!parsed) {
    base::log::warn(SANDBOX_TARGET, "Failed to parse URL {}: {}, using {}", url, parsed.error(),
                    sandbox_type_name(SandboxType::LocalWithFile));
    // A URL that can't be parsed counts as a local file without network use, whatever the header's
    // flag says.
    return SandboxType::LocalWithFile;
  }
  if (parsed->scheme == "file") {
    return header.file_attributes.contains(swf::FileAttributes::USE_NETWORK_SANDBOX) ? SandboxType::LocalWithNetwork
                                                                                     : SandboxType::LocalWithFile;
  }
  return SandboxType::Remote;
}

std::string_view swf_encoding_name(SwfEncoding encoding) {
  return encoding == SwfEncoding::Windows1252 ? "windows-1252" : "UTF-8";
}

swf::Result<SwfMovie> SwfMovie::from_data(std::span<const std::uint8_t> bytes, std::string url,
                                          std::optional<std::string> loader_url,
                                          std::optional<SandboxType> sandbox_type) {
  swf::DecompressedSwf decompressed = OSTREL_TRY(swf::read::decompress_swf(bytes));
  SwfMovie movie;
  // Files before version 6 hold text in the Windows code page, so version 5 gives Windows1252 and
  // version 6 gives Utf8.
  movie.encoding = decompressed.header.header.version < 6 ? SwfEncoding::Windows1252 : SwfEncoding::Utf8;
  movie.sandbox_type_explicit = sandbox_type.has_value();
  // Has to run before the URL is moved into the movie below, since the inference reads it.
  movie.sandbox_type = sandbox_type ? *sandbox_type : infer_sandbox_type(url, decompressed.header);
  movie.data = std::move(decompressed.data);
  movie.header = decompressed.header;
  movie.url = std::move(url);
  movie.loader_url = std::move(loader_url);
  // The size of the input as it was passed in, whereas data.size() is the size after
  // decompression.
  movie.compressed_len = bytes.size();
  movie.is_movie = true;
  movie.treat_as_avm1 = false;
  // Reads movie.url, so it must follow the assignment above.
  movie.append_url_parameters();
  return movie;
}

namespace {

// Every edge at the largest twips value: the stage of no movie.
swf::HeaderExt default_header(std::uint8_t version) {
  swf::HeaderExt header;
  constexpr std::int32_t kEdge = (1 << 27) - 1;
  header.header.version = version;
  header.header.stage_size = swf::Rectangle{swf::Twips{kEdge}, swf::Twips{kEdge}, swf::Twips{kEdge}, swf::Twips{kEdge}};
  header.header.frame_rate = swf::Fixed8::one();
  header.header.num_frames = 0;
  header.uncompressed_len = 0;
  return header;
}

// Shared base of the movies that were not parsed from an SWF: is_movie is false and the data stays
// empty unless the caller fills it in.
SwfMovie placeholder(std::string url, std::optional<std::string> loader_url, swf::HeaderExt header) {
  SwfMovie movie;
  movie.url = std::move(url);
  movie.loader_url = std::move(loader_url);
  movie.header = header;
  movie.encoding = SwfEncoding::Utf8;
  movie.is_movie = false;
  // Uses the movie's own members because the url parameter has already been moved from.
  movie.sandbox_type = infer_sandbox_type(movie.url, movie.header);
  return movie;
}

}  // namespace

SwfMovie SwfMovie::empty(std::uint8_t version, std::optional<std::string> loader_url) {
  return placeholder("file:///", std::move(loader_url), default_header(version));
}

SwfMovie SwfMovie::error_movie(std::string url) {
  swf::HeaderExt header = default_header(0);
  header.uncompressed_len = 0xFFFFFFFFu;  // -1 as a signed length: nothing to read
  return placeholder(std::move(url), std::nullopt, header);
}

SwfMovie SwfMovie::fake_with_dimensions(std::string url, bool from_bytes, std::size_t data_len, std::uint32_t width,
                                        std::uint32_t height) {
  swf::HeaderExt header;
  header.header.version = 0;
  // One pixel is 20 twips, so 550 pixels become 11000. The product is formed in 64 bits and
  // capped: 107374183 pixels would give 2147483660, just above INT32_MAX.
  auto twips = [](std::uint32_t pixels) {
    return swf::Twips{static_cast<std::int32_t>(std::min<std::uint64_t>(std::uint64_t{pixels} * 20, INT32_MAX))};
  };
  header.header.stage_size = swf::Rectangle{swf::Twips{0}, twips(width), swf::Twips{0}, twips(height)};
  header.header.frame_rate = swf::Fixed8::one();
  header.header.num_frames = 1;
  header.uncompressed_len = static_cast<std::uint32_t>(std::min<std::size_t>(data_len, INT32_MAX));
  SwfMovie movie = placeholder(std::move(url), std::nullopt, header);
  movie.compressed_len = data_len;
  movie.from_bytes = from_bytes;
  movie.append_url_parameters();
  return movie;
}

// Records a size without holding any bytes: compressed_len is set while data stays empty.
SwfMovie SwfMovie::fake_with_compressed_len(std::uint8_t version, std::optional<std::string> loader_url,
                                            std::size_t compressed_len) {
  SwfMovie movie = placeholder("file:///", std::move(loader_url), default_header(version));
  movie.compressed_len = compressed_len;
  return movie;
}

SwfMovie SwfMovie::fake_with_data(std::uint8_t version, std::optional<std::string> loader_url,
                                  std::vector<std::uint8_t> bytes) {
  SwfMovie movie = placeholder("file:///", std::move(loader_url), default_header(version));
  // Taken before the move on the next line, which would leave the vector's size unspecified.
  movie.compressed_len = bytes.size();
  movie.data = std::move(bytes);
  return movie;
}

bool SwfMovie::is_action_script_3() const {
  // The file's attribute alone is not enough, as treat_as_avm1 overrides it.
  return header.file_attributes.contains(swf::FileAttributes::IS_ACTION_SCRIPT_3) && !treat_as_avm1;
}

// Adds the URL's query pairs behind the parameters already present, keeping their order, so a
// second call would add them twice. A URL without a query is treated as an empty one, and one that
// can't be parsed only logs a warning.
void SwfMovie::append_url_parameters() {
  auto parsed = url::parse_absolute(url);
  if (!parsed) {
    base::log::warn(MOVIE_TARGET, "Failed to parse loader URL when extracting query parameters: {}", parsed.error());
    return;
  }
  for (auto& pair : url::parse_form_pairs(parsed->query.value_or(std::string()))) parameters.push_back(std::move(pair));
}

std::string SwfMovie::debug() const {
  const swf::Header& h = header.header;
  std::string background = header.background_color ? fmt::format("Some(Color {{ r: {}, g: {}, b: {}, a: {} }})",
                                                                 header.background_color->r, header.background_color->g,
                                                                 header.background_color->b, header.background_color->a)
                                                   : "None";
  std::string params;
  for (const auto& [name, value] : parameters) {
    if (!params.empty()) params += ", ";
    params += fmt::format("(\"{}\", \"{}\")", name, value);
  }
  // Indexed by the compression enumerator's value, so the order must match.
  static constexpr std::string_view COMPRESSION[] = {"None", "Zlib", "Lzma"};
  return fmt::format(
      "SwfMovie {{ header: HeaderExt {{ header: Header {{ compression: {}, version: {}, stage_size: Rectangle {{ "
      "x_min: {}, x_max: {}, y_min: {}, y_max: {} }}, frame_rate: {}, num_frames: {} }}, file_attributes: {}, "
      "background_color: {}, uncompressed_len: {} }}, data: {}, url: \"{}\", loader_url: {}, parameters: [{}], "
      "encoding: {}, compressed_len: {}, is_movie: {}, sandbox_type: {} }}",
      COMPRESSION[static_cast<int>(h.compression)], h.version, h.stage_size.x_min.value, h.stage_size.x_max.value,
      h.stage_size.y_min.value, h.stage_size.y_max.value, h.frame_rate.to_f64(), h.num_frames,
      header.file_attributes.debug(), background, header.uncompressed_len, data.size(), url,
      loader_url ? fmt::format("Some(\"{}\")", *loader_url) : std::string("None"), params, swf_encoding_name(encoding),
      compressed_len, is_movie, sandbox_type_name(sandbox_type));
}

SwfSlice::SwfSlice(std::shared_ptr<const SwfMovie> movie) : movie_(std::move(movie)) {
  end_ = movie_ ? movie_->data.size() : 0;
}

// The range is stored unchecked; data() tests it on each access.
SwfSlice::SwfSlice(std::shared_ptr<const SwfMovie> movie, std::size_t start, std::size_t end)
    : movie_(std::move(movie)), start_(start), end_(end) {}

// A range that is reversed or passes the movie's end is fatal. A slice without a movie counts as
// zero bytes long, so only the range 0..0 gets through and yields an empty span.
std::span<const std::uint8_t> SwfSlice::data() const {
  std::size_t movie_len = movie_ ? movie_->data.size() : 0;
  if (start_ > end_ || end_ > movie_len) {
    base::fatal(fmt::format("SwfSlice range {}..{} is outside its movie of {} bytes", start_, end_, movie_len));
  }
  if (!movie_) return {};
  return std::span<const std::uint8_t>(movie_->data.data() + start_, end_ - start_);
}

// The offset counts from the slice's start, not the movie's. An offset equal to the slice's size
// gives an empty reader, and a larger one is fatal. Without a movie the reader gets version 0.
swf::read::Reader SwfSlice::read_from(std::size_t offset) const {
  std::span<const std::uint8_t> bytes = data();
  if (offset > bytes.size()) {
    base::fatal(fmt::format("SwfSlice reader offset {} is past the slice's {} bytes", offset, bytes.size()));
  }
  return swf::read::Reader(bytes.subspan(offset), movie_ ? movie_->version() : 0);
}

// Turns a view, such as the remainder of a reader, back into a slice that shares ownership of the
// movie. For a slice 10..50, a view starting at movie byte 20 and 40 bytes long becomes 20..50. A
// view that starts outside the slice, or exactly at its end, gives an empty slice.
SwfSlice SwfSlice::to_subslice(std::span<const std::uint8_t> view) const {
  if (movie_ && view.data() != nullptr) {
    const std::uint8_t* base = movie_->data.data();
    const std::uint8_t* begin = base + start_;
    const std::uint8_t* end = base + end_;
    // Compared as addresses: the view may come from anywhere.
    auto p = reinterpret_cast<std::uintptr_t>(view.data());
    if (p >= reinterpret_cast<std::uintptr_t>(begin) && p < reinterpret_cast<std::uintptr_t>(end)) {
      std::size_t from = static_cast<std::size_t>(view.data() - base);
      // Cut at this slice's end: a view may claim more bytes than the slice
      // it is taken from holds, and a sub-slice must stay inside its parent.
      std::size_t to = std::min(from + view.size(), end_);
      return SwfSlice(movie_, from, to);
    }
  }
  return SwfSlice(movie_, 0, 0);
}

namespace tag_utils {

// Runs until the reader is empty or the handler asks to exit. An error from a tag header or from
// the handler is passed to the caller.
swf::Result<DecodeResult> decode_tags(swf::read::Reader& reader, const TagHandler& handler) {
  while (!reader.empty()) {
    swf::read::TagHeader header = OSTREL_TRY(reader.read_tag_code_and_length());
    if (reader.size() < header.length) {
      base::log::error(TAG_UTILS_TARGET, "Unexpected EOF when reading tag");
      // Consumes the truncated body, so a caller that loops until the reader is empty ends instead
      // of parsing these bytes as tags.
      reader.read_rest();
      return DecodeResult::Complete;
    }
    // The length test above is why the result is used unchecked. This also moves the outer reader
    // past the whole tag, so a handler may leave body bytes unread.
    swf::read::Reader body = *reader.read_sub_reader(header.length);
    if (!swf::tag_code_from_u16(header.code)) {
      base::log::warn(TAG_UTILS_TARGET, "Unknown tag code: {}", header.code);
      continue;
    }
    ControlFlow flow = OSTREL_TRY(handler(body, header.code, header.length));
    // The reader now stands just behind the tag that caused the exit, so another call resumes with
    // the next one.
    if (flow == ControlFlow::Exit) return DecodeResult::Stopped;
  }
  return DecodeResult::Complete;
}

}  // namespace tag_utils

// Frames count from 1, and a number outside 1..frame_count gives an empty list. For frame 2, the
// first decode_tags call passes over frame 1 and exits at its ShowFrame with current at 2; the
// second collects DoAction bodies until the next ShowFrame raises current to 3 and ends the loop.
std::vector<SwfSlice> actions_on_frame(const SwfSlice& clip_tags, std::uint16_t frame_count, std::uint16_t frame) {
  std::vector<SwfSlice> found;
  if (frame == 0 || frame > frame_count) return found;
  swf::read::Reader reader = clip_tags.read_from(0);
  std::uint32_t current = 1;
  auto handler = [&](swf::read::Reader& body, std::uint16_t code,
                     std::uint32_t) -> swf::Result<tag_utils::ControlFlow> {
    if (code == static_cast<std::uint16_t>(swf::TagCode::DoAction) && current == frame) {
      // Nothing has been read from the body yet, so this covers the whole tag, and the slice keeps
      // the movie alive after the reader is gone.
      SwfSlice slice = clip_tags.to_subslice(body.remaining());
      if (!slice.empty()) {
        if (found.empty()) found.reserve(2);
        found.push_back(std::move(slice));
      }
    } else if (code == static_cast<std::uint16_t>(swf::TagCode::ShowFrame)) {
      ++current;
      return tag_utils::ControlFlow::Exit;
    }
    return tag_utils::ControlFlow::Continue;
  };
  // The second condition ends the search when the tags run out before the frame's closing
  // ShowFrame.
  while (current <= frame && !reader.empty()) {
    // A decoding error ends the walk quietly, and the blocks found before it are still returned.
    if (!tag_utils::decode_tags(reader, handler)) break;
  }
  return found;
}

}  // namespace kestrune
