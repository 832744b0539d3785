#pragma once
// A movie of one empty frame, for tests and benchmarks that need a player but
// no content. Header-only, so the benchmarks (which do not link the test
// support library) share it.
#include <cmath>
#include <cstdint>
#include <memory>

#include "common/swf_movie.hpp"

namespace kestrune::testing {

// `frame_rate` is stored as the header's 8.8 word.
inline std::shared_ptr<const SwfMovie> one_frame_movie(double frame_rate, std::uint8_t version = 10, bool as3 = false) {
  auto movie = std::make_shared<SwfMovie>();
  movie->header.header.version = version;
  movie->header.header.num_frames = 1;
  movie->header.header.frame_rate = swf::Fixed8::from_raw(static_cast<std::int16_t>(std::lround(frame_rate * 256.0)));
  movie->header.file_attributes = swf::FileAttributes(as3 ? swf::FileAttributes::IS_ACTION_SCRIPT_3 : 0);
  movie->data = {0x00, 0x00};  // the End tag
  movie->url = "file:///movie.swf";
  return movie;
}

}  // namespace kestrune::testing
