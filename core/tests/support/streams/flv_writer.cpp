/*
 * Builds FLV streams in memory for tests. The value functions return encoded script values, each a
 * type marker followed by its payload, which can be nested in objects and arrays or passed to
 * script(). The writer starts with the file header, and audio(), video() and script() prepare a
 * body that tag() appends with its header. Sizes are not checked: a value too large for its field
 * loses its high bits.
 */
#include "flv_writer.hpp"

#include <bit>

namespace kestrune::testing {

namespace {

void put_u8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
// Multi-byte fields are big-endian: 0x1234 is written as 12 34.
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
// Only the low 24 bits are kept.
void put_u24(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put_u8(out, static_cast<std::uint8_t>(v >> 16));
  put_u16(out, static_cast<std::uint16_t>(v));
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put_u16(out, static_cast<std::uint16_t>(v >> 16));
  put_u16(out, static_cast<std::uint16_t>(v));
}
// The length prefix counts bytes and has 16 bits, so a name or string must stay below 65536 bytes.
void put_name(std::vector<std::uint8_t>& out, std::string_view name) {
  put_u16(out, static_cast<std::uint16_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}
void put_entries(std::vector<std::uint8_t>& out, const FlvEntries& entries) {
  for (const auto& [name, value] : entries) {
    put_name(out, name);
    out.insert(out.end(), value.begin(), value.end());
  }
  // An empty name (length 0, 0) followed by marker 9 ends the list.
  out.insert(out.end(), {0, 0, 9});
}

}  // namespace

FlvValue flv_number(double value) {
  FlvValue out{0};
  const auto raw = std::bit_cast<std::uint64_t>(value);
  // Writes the double's bits from the highest byte down: 1.0 becomes 3F F0 and six zero bytes
  // after the marker.
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(raw >> shift));
  return out;
}

FlvValue flv_boolean(bool value) { return {1, static_cast<std::uint8_t>(value)}; }

FlvValue flv_string(std::string_view text) {
  FlvValue out{2};
  put_name(out, text);
  return out;
}

FlvValue flv_null() { return {5}; }

FlvValue flv_object(const FlvEntries& entries) {
  FlvValue out{3};
  put_entries(out, entries);
  return out;
}

FlvValue flv_ecma_array(const FlvEntries& entries) {
  FlvValue out{8};
  // The count comes in addition to the end marker that put_entries writes, not in its place.
  put_u32(out, static_cast<std::uint32_t>(entries.size()));
  put_entries(out, entries);
  return out;
}

FlvValue flv_strict_array(const std::vector<FlvValue>& values) {
  FlvValue out{10};
  // Elements have no names and no end marker follows, so the count alone tells a reader where the
  // array stops.
  put_u32(out, static_cast<std::uint32_t>(values.size()));
  for (const FlvValue& value : values) out.insert(out.end(), value.begin(), value.end());
  return out;
}

FlvEntries flv_metadata(double duration, double framerate, double width, double height, double codec) {
  return {{"duration", flv_number(duration)},
          {"framerate", flv_number(framerate)},
          {"width", flv_number(width)},
          {"height", flv_number(height)},
          {"videocodecid", flv_number(codec)}};
}

// The last four bytes are the header's own length, 9, as a big-endian number.
FlvWriter::FlvWriter(std::uint8_t flags) : bytes_{'F', 'L', 'V', 1, flags, 0, 0, 0, 9} {}

FlvWriter& FlvWriter::tag(std::uint8_t type, std::uint32_t timestamp, const std::vector<std::uint8_t>& body) {
  // Each tag is preceded by the size of the one before, 0 for the first. The last tag's size is
  // therefore not in the bytes until another tag follows.
  put_u32(bytes_, previous_size_);
  put_u8(bytes_, type);
  put_u24(bytes_, static_cast<std::uint32_t>(body.size()));
  // The low 24 bits come first and the top byte after them: 0x01020304 is written as 02 03 04 01.
  put_u24(bytes_, timestamp & 0xffffff);
  put_u8(bytes_, static_cast<std::uint8_t>(timestamp >> 24));
  put_u24(bytes_, 0);
  bytes_.insert(bytes_.end(), body.begin(), body.end());
  // The tag header takes 11 bytes (1 type, 3 size, 4 timestamp, 3 stream id), so a 5-byte body
  // gives 16. The four size bytes before the tag are not counted.
  previous_size_ = static_cast<std::uint32_t>(body.size() + 11);
  return *this;
}

FlvWriter& FlvWriter::audio(std::uint32_t timestamp, std::vector<std::uint8_t> data, std::uint8_t first) {
  data.insert(data.begin(), first);
  return tag(8, timestamp, data);
}

FlvWriter& FlvWriter::video(std::uint32_t timestamp, std::uint8_t frame_type, std::uint8_t codec,
                            std::vector<std::uint8_t> data) {
  // Frame type fills the high four bits and codec the low four: 1 and 2 give 0x12. A codec above
  // 15 would spill into the frame type.
  data.insert(data.begin(), static_cast<std::uint8_t>(frame_type << 4 | codec));
  return tag(9, timestamp, data);
}

FlvWriter& FlvWriter::script(std::uint32_t timestamp, const FlvEntries& variables) {
  // The string marker 2 is written once, before the first name; the names of further variables
  // follow without one.
  std::vector<std::uint8_t> body{2};
  for (std::size_t i = 0; i < variables.size(); ++i) {
    const auto& [name, value] = variables[i];
    put_name(body, name);
    body.insert(body.end(), value.begin(), value.end());
  }
  body.insert(body.end(), {0, 0, 9});
  return tag(18, timestamp, body);
}

}  // namespace kestrune::testing
