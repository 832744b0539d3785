#include "core/audio/id3_reader.hpp"

#include <id3tag.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace kestrune::audio::id3 {

namespace {

constexpr std::size_t kOldTagSize = 128;

struct TagDeleter {
  void operator()(id3_tag* tag) const { id3_tag_delete(tag); }
};
using TagPtr = std::unique_ptr<id3_tag, TagDeleter>;

std::string utf8(const id3_ucs4_t* text) {
  if (!text) return {};
  id3_utf8_t* converted = id3_ucs4_utf8duplicate(text);
  if (!converted) return {};
  std::string out(reinterpret_cast<const char*>(converted));
  std::free(converted);
  return out;
}

// A compressed frame declares its decoded size, and the library allocates
// that much before inflating: a declared size beyond what its bytes can
// hold (or beyond a fixed ceiling) marks the tag as damaged.
constexpr std::uint64_t kMaxInflation = 64;
constexpr std::uint64_t kMaxDecodedFrame = 16u << 20;
constexpr std::size_t kHeaderSize = 10;

std::uint32_t big_endian(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
std::uint32_t synchsafe(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at] & 0x7Fu} << 21) | (std::uint32_t{b[at + 1] & 0x7Fu} << 14) |
         (std::uint32_t{b[at + 2] & 0x7Fu} << 7) | (b[at + 3] & 0x7Fu);
}

// Whether every compressed frame of a version 3 or 4 tag declares a decoded
// size its bytes can plausibly give. Other versions carry no such size.
bool decoded_sizes_plausible(std::span<const std::uint8_t> tag) {
  if (tag.size() < kHeaderSize || tag[0] != 'I') return true;  // an old-style tag has no frames to inflate
  const std::uint8_t version = tag[3];
  if (version != 3 && version != 4) return true;
  const std::uint8_t flags = tag[5];
  std::vector<std::uint8_t> body(tag.begin() + kHeaderSize, tag.end());
  // A version 3 tag may be unsynchronised as a whole: undo it to read the
  // frame headers as the library will.
  if (version == 3 && (flags & 0x80)) {
    std::vector<std::uint8_t> plain;
    plain.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
      plain.push_back(body[i]);
      if (body[i] == 0xFF && i + 1 < body.size() && body[i + 1] == 0x00) ++i;
    }
    body.swap(plain);
  }
  const std::span<const std::uint8_t> b(body);
  std::size_t at = 0;
  if (flags & 0x40) {  // extended header
    if (b.size() < 4) return true;
    const std::uint64_t size = version == 3 ? std::uint64_t{big_endian(b, 0)} + 4 : synchsafe(b, 0);
    if (size > b.size()) return true;
    at = static_cast<std::size_t>(size);
  }
  while (at + kHeaderSize <= b.size() && b[at] != 0) {
    const std::uint64_t size = version == 3 ? big_endian(b, at + 4) : synchsafe(b, at + 4);
    const std::uint8_t format = b[at + 9];
    const bool compressed = version == 3 ? (format & 0x80) : (format & 0x08);
    const bool has_length = version == 3 ? compressed : (format & 0x01);
    const std::size_t data = at + kHeaderSize;
    if (compressed && has_length && data + 4 <= b.size()) {
      const std::uint64_t decoded = version == 3 ? big_endian(b, data) : synchsafe(b, data);
      if (decoded > kMaxDecodedFrame || decoded > size * kMaxInflation) return false;
    }
    if (size > b.size() - data) break;
    at = data + static_cast<std::size_t>(size);
  }
  return true;
}

// Parses a tag found by the query only when all of it lies in the bytes.
TagPtr parse_at(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return nullptr;  // the library asserts on a null buffer
  const signed long size = id3_tag_query(bytes.data(), bytes.size());
  if (size <= 0 || static_cast<unsigned long>(size) > bytes.size()) return nullptr;
  const auto tag = bytes.first(static_cast<std::size_t>(size));
  if (!decoded_sizes_plausible(tag)) return nullptr;
  return TagPtr(id3_tag_parse(tag.data(), static_cast<id3_length_t>(tag.size())));
}

Frame read_frame(const id3_frame& frame) {
  Frame out{std::string(frame.id, strnlen(frame.id, 4)), FrameKind::Other, {}};
  if (out.id == "COMM") {
    if (const id3_field* field = id3_frame_field(&frame, 3); field && field->type == ID3_FIELD_TYPE_STRINGFULL) {
      out.kind = FrameKind::Comment;
      out.text = utf8(id3_field_getfullstring(field));
    }
    return out;
  }
  if (out.id.starts_with('T') && out.id != "TXXX") {
    if (const id3_field* field = id3_frame_field(&frame, 1); field && field->type == ID3_FIELD_TYPE_STRINGLIST) {
      out.kind = FrameKind::Text;
      if (id3_field_getnstrings(field) > 0) out.text = utf8(id3_field_getstrings(field, 0));
    }
  }
  return out;
}

}  // namespace

std::optional<std::vector<Frame>> read_tag(std::span<const std::uint8_t> bytes) {
  TagPtr tag = parse_at(bytes);
  if (!tag && bytes.size() >= kOldTagSize) tag = parse_at(bytes.last(kOldTagSize));
  if (!tag) return std::nullopt;
  std::vector<Frame> frames;
  frames.reserve(tag->nframes);
  for (unsigned int i = 0; i < tag->nframes; ++i)
    if (tag->frames[i]) frames.push_back(read_frame(*tag->frames[i]));
  return frames;
}

}  // namespace kestrune::audio::id3
