// Script-data tags: each named value is handed to script, and the numbers of
// an "onMetaData" value give the size, frame count and codec the stream's
// video is registered with.
#include <array>
#include <cmath>
#include <string_view>

#include "base/log.hpp"
#include "core/streams/stream_context.hpp"
#include "flv/script.hpp"
#include "streams/flv_tags.hpp"
#include "streams/video_codec.hpp"

namespace kestrune::net_stream {

namespace {

// The view points into the tag's body and is valid only as long as those bytes are.
std::string_view text_of(flv::Bytes bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// The metadata numbers that register a video stream, from one tag.
class Metadata {
public:
  // The entries index both values_ and kNames, so their order must match the names, and kCount
  // must stay last.
  enum Entry : std::uint8_t { Width, Height, FrameRate, VideoCodecId, Duration, kCount };

  // Accepts an object or an ECMA array. Entries that are not numbers are skipped, names must match
  // exactly, and a repeated name keeps its last number. Calls add up, so several values in one tag
  // can complete the set together.
  void take(const flv::Value& value) {
    const std::vector<flv::Variable>* entries = nullptr;
    if (const auto* object = std::get_if<flv::Object>(&value.data)) entries = &object->entries;
    if (const auto* array = std::get_if<flv::EcmaArray>(&value.data)) entries = &array->entries;
    if (!entries) {
      base::log::error(kLogTarget, "Invalid FLV metadata tag!");
      return;
    }
    for (const flv::Variable& variable : *entries) {
      const auto* number = std::get_if<flv::Number>(&variable.value.data);
      if (!number) continue;
      for (std::size_t i = 0; i < kCount; ++i) {
        if (text_of(variable.name) == kNames[i]) values_[i] = number->value;
      }
    }
  }

  bool complete() const {
    for (const auto& value : values_)
      if (!value) return false;
    return true;
  }
  // Valid only once complete() is true, as a missing number is dereferenced without a check.
  double operator[](Entry entry) const { return *values_[entry]; }

private:
  static constexpr std::array<std::string_view, kCount> kNames = {"width", "height", "framerate", "videocodecid",
                                                                  "duration"};
  std::array<std::optional<double>, kCount> values_{};
};

// Within 0..max, truncated toward zero; NaN counts as 0.
template <class T>
T clamped(double value, double max) {
  // std::clamp would hand NaN back, and casting that to an integer is undefined.
  if (std::isnan(value)) return 0;
  // For a 16-bit width, 70000 becomes 65535 and -5 becomes 0, so the cast stays in range.
  return static_cast<T>(std::clamp(value, 0.0, max));
}

void register_video(StreamContext& context, FlvContainer& container, const Metadata& metadata) {
  // The frame count is duration times rate: 10.5 seconds at 30 frames per second give 315.
  const auto frames = clamped<std::uint32_t>(metadata[Metadata::Duration] * metadata[Metadata::FrameRate], 4294967295.0);
  const auto width = clamped<std::uint16_t>(metadata[Metadata::Width], 65535.0);
  const auto height = clamped<std::uint16_t>(metadata[Metadata::Height], 65535.0);
  const auto codec_number = clamped<std::uint8_t>(metadata[Metadata::VideoCodecId], 255.0);
  // Number 0 registers a stream with no codec, a case flv_video_codec would refuse. Numbers such
  // as 1 or 8 have no codec and register nothing.
  const std::optional<VideoCodec> codec = codec_number == 0 ? VideoCodec::None : flv_video_codec(codec_number);
  if (!codec) {
    base::log::error(kLogTarget, "FLV video stream has invalid codec ID {}", metadata[Metadata::VideoCodecId]);
    return;
  }
  auto registered =
      context.video.register_video_stream(frames, {width, height}, *codec, VideoDeblocking::UseVideoPacketValue);
  if (!registered) {
    base::log::error(kLogTarget, "Got error when registering FLV video stream: {}", registered.error().message());
    return;
  }
  // Once this is set, play_video_tag uses the stream instead of registering its own.
  container.video_stream = *registered;
}

}  // namespace

// The parsed names and values refer into body, so the caller keeps it alive for the whole call.
// Handlers may replace stream->playback, which is why the record is passed in and used throughout.
void deliver_script_tag(StreamContext& context, NetStreamHandle stream, StreamPlayback& playback,
                        std::span<const std::uint8_t> body, std::uint64_t end) {
  flv::Reader reader(body);
  // The same bytes were read once already as this tag's body.
  const auto data = flv::ScriptData::parse(reader, static_cast<std::uint32_t>(body.size()));
  if (!data) return;
  // Taken before any handler runs. With a video stream already present no numbers are collected,
  // so complete() stays false and nothing is registered below.
  const bool had_video = playback.container->video_stream.has_value();
  Metadata metadata;
  for (const flv::Variable& variable : data->variables) {
    const std::string_view name = text_of(variable.name);
    if (name == "onMetaData" && !had_video) metadata.take(variable.value);
    if (!std::holds_alternative<std::monostate>(stream->script_object))
      context.host.deliver_script_data(context, stream, name, variable.value);
  }
  // A tag read again after a seek back registers nothing.
  if (end >= playback.preload_offset && metadata.complete()) register_video(context, *playback.container, metadata);
}

}  // namespace kestrune::net_stream
