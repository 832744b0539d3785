#pragma once
// The SWF video codec of an FLV codec number: 2 to 7 are the SWF codecs
// (H.263, screen video, VP6, VP6 with alpha, screen video 2, H.264).
#include <cstdint>
#include <optional>

#include "core/runtime/backend/video.hpp"

namespace kestrune::net_stream {

inline std::optional<VideoCodec> flv_video_codec(std::uint8_t id) {
  if (id < 2 || id > 7) return std::nullopt;
  return static_cast<VideoCodec>(id - 1);
}

}  // namespace kestrune::net_stream
