#pragma once
// Writes small FLV files (header only, so that benchmarks use it too) for stream tests and benchmarks: the header, audio,
// video and script-data tags, and the script values they carry. Each tag
// starts with the size of the one before it, as the format has it.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrune::testing {

// One encoded script value (type byte and payload).
using FlvValue = std::vector<std::uint8_t>;
using FlvEntries = std::vector<std::pair<std::string, FlvValue>>;

FlvValue flv_number(double value);
FlvValue flv_boolean(bool value);
FlvValue flv_string(std::string_view text);
FlvValue flv_null();
// Named entries with their end marker.
FlvValue flv_object(const FlvEntries& entries);
FlvValue flv_ecma_array(const FlvEntries& entries);
FlvValue flv_strict_array(const std::vector<FlvValue>& values);
// The "onMetaData" entries that register a video stream.
FlvEntries flv_metadata(double duration, double framerate, double width, double height, double codec);

class FlvWriter {
public:
  // Header flags: 1 video, 4 audio.
  explicit FlvWriter(std::uint8_t flags = 5);

  // An audio tag: the first byte (format, rate, size, type), then `data`.
  // 0x2f is MP3 at 44 kHz, 16-bit stereo.
  FlvWriter& audio(std::uint32_t timestamp, std::vector<std::uint8_t> data = {0xff, 0xfb}, std::uint8_t first = 0x2f);
  // A video tag: frame type (1 keyframe, 2 inter frame) and codec id, then
  // the codec's bytes (VP6: the adjustment byte, then the frame).
  FlvWriter& video(std::uint32_t timestamp, std::uint8_t frame_type, std::uint8_t codec,
                   std::vector<std::uint8_t> data = {0x00, 0x11, 0x22});
  // A script-data tag of named values, in order.
  FlvWriter& script(std::uint32_t timestamp, const FlvEntries& variables);
  // Any tag: type byte, then the body as given.
  FlvWriter& tag(std::uint8_t type, std::uint32_t timestamp, const std::vector<std::uint8_t>& body);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  // Where the next tag will start.
  std::size_t end() const { return bytes_.size(); }

private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t previous_size_ = 0;
};

namespace flv_writer_detail {

inline void put_u8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
inline void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
inline void put_u24(std::vector<std::uint8_t>& out, std::uint32_t v) {
  flv_writer_detail::put_u8(out, static_cast<std::uint8_t>(v >> 16));
  flv_writer_detail::put_u16(out, static_cast<std::uint16_t>(v));
}
inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  flv_writer_detail::put_u16(out, static_cast<std::uint16_t>(v >> 16));
  flv_writer_detail::put_u16(out, static_cast<std::uint16_t>(v));
}
inline void put_name(std::vector<std::uint8_t>& out, std::string_view name) {
  flv_writer_detail::put_u16(out, static_cast<std::uint16_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}
inline void put_entries(std::vector<std::uint8_t>& out, const FlvEntries& entries) {
  for (const auto& [name, value] : entries) {
    flv_writer_detail::put_name(out, name);
    out.insert(out.end(), value.begin(), value.end());
  }
  out.insert(out.end(), {0, 0, 9});
}

}  // namespace flv_writer_detail

inline FlvValue flv_number(double value) {
  FlvValue out{0};
  const auto raw = std::bit_cast<std::uint64_t>(value);
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(raw >> shift));
  return out;
}

inline FlvValue flv_boolean(bool value) { return {1, static_cast<std::uint8_t>(value)}; }

inline FlvValue flv_string(std::string_view text) {
  FlvValue out{2};
  flv_writer_detail::put_name(out, text);
  return out;
}

inline FlvValue flv_null() { return {5}; }

inline FlvValue flv_object(const FlvEntries& entries) {
  FlvValue out{3};
  flv_writer_detail::put_entries(out, entries);
  return out;
}

inline FlvValue flv_ecma_array(const FlvEntries& entries) {
  FlvValue out{8};
  flv_writer_detail::put_u32(out, static_cast<std::uint32_t>(entries.size()));
  flv_writer_detail::put_entries(out, entries);
  return out;
}

inline FlvValue flv_strict_array(const std::vector<FlvValue>& values) {
  FlvValue out{10};
  flv_writer_detail::put_u32(out, static_cast<std::uint32_t>(values.size()));
  for (const FlvValue& value : values) out.insert(out.end(), value.begin(), value.end());
  return out;
}

inline FlvEntries flv_metadata(double duration, double framerate, double width, double height, double codec) {
  return {{"duration", flv_number(duration)},
          {"framerate", flv_number(framerate)},
          {"width", flv_number(width)},
          {"height", flv_number(height)},
          {"videocodecid", flv_number(codec)}};
}

inline FlvWriter::FlvWriter(std::uint8_t flags) : bytes_{'F', 'L', 'V', 1, flags, 0, 0, 0, 9} {}

inline FlvWriter& FlvWriter::tag(std::uint8_t type, std::uint32_t timestamp, const std::vector<std::uint8_t>& body) {
  flv_writer_detail::put_u32(bytes_, previous_size_);
  flv_writer_detail::put_u8(bytes_, type);
  flv_writer_detail::put_u24(bytes_, static_cast<std::uint32_t>(body.size()));
  flv_writer_detail::put_u24(bytes_, timestamp & 0xffffff);
  flv_writer_detail::put_u8(bytes_, static_cast<std::uint8_t>(timestamp >> 24));
  flv_writer_detail::put_u24(bytes_, 0);
  bytes_.insert(bytes_.end(), body.begin(), body.end());
  previous_size_ = static_cast<std::uint32_t>(body.size() + 11);
  return *this;
}

inline FlvWriter& FlvWriter::audio(std::uint32_t timestamp, std::vector<std::uint8_t> data, std::uint8_t first) {
  data.insert(data.begin(), first);
  return tag(8, timestamp, data);
}

inline FlvWriter& FlvWriter::video(std::uint32_t timestamp, std::uint8_t frame_type, std::uint8_t codec,
                            std::vector<std::uint8_t> data) {
  data.insert(data.begin(), static_cast<std::uint8_t>(frame_type << 4 | codec));
  return tag(9, timestamp, data);
}

inline FlvWriter& FlvWriter::script(std::uint32_t timestamp, const FlvEntries& variables) {
  std::vector<std::uint8_t> body{2};
  for (std::size_t i = 0; i < variables.size(); ++i) {
    const auto& [name, value] = variables[i];
    flv_writer_detail::put_name(body, name);
    body.insert(body.end(), value.begin(), value.end());
  }
  body.insert(body.end(), {0, 0, 9});
  return tag(18, timestamp, body);
}

}  // namespace kestrune::testing
