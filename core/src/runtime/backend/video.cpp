/*
 * Gives video codecs and video errors their text. An error's message is built from the alternative
 * it holds, and the unsupported codec case looks up the codec name through the same table.
 */
#include "core/runtime/backend/video.hpp"

#include <fmt/format.h>

#include "base/overloaded.hpp"

namespace kestrune {

std::string_view video_codec_name(VideoCodec codec) {
  // The table is indexed by the value of the enumerator, so the macro list must keep the order of
  // those values, starting at zero. Values past its end give "Unknown".
  static constexpr std::string_view kNames[] = {
#define OSTREL_VIDEO_CODEC_NAME(name) #name,
      OSTREL_VIDEO_CODECS(OSTREL_VIDEO_CODEC_NAME)
#undef OSTREL_VIDEO_CODEC_NAME
  };
  const auto index = static_cast<std::size_t>(codec);
  return index < std::size(kNames) ? kNames[index] : std::string_view("Unknown");
}

std::string VideoError::message() const {
  return std::visit(
      base::Overloaded{
          [](const SeekToOmittedFrame& e) {
            return fmt::format("Attempted to seek to omitted frame {} without prior decoded frame", e.frame);
          },
          [](const UnsupportedCodec& e) {
            return fmt::format("Unsupported video codec type: {}", video_codec_name(e.codec));
          },
          [](const StreamNotRegistered&) { return std::string("Video stream is not registered"); },
          [](const BitmapCreationFailed&) { return std::string("Couldn't create bitmap for video frame"); },
          [](const NoDecoder&) { return std::string("Video decoding isn't supported"); },
          [](const Decoder& e) { return e.message; },
      },
      kind_);
}

}  // namespace kestrune
