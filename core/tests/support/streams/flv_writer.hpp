#pragma once
// Writes small FLV files for stream tests and benchmarks: the header, audio,
// video and script-data tags, and the script values they carry. Each tag
// starts with the size of the one before it, as the format has it.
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

}  // namespace kestrune::testing
