#pragma once
// A movie with only a header: its version, its script kind and its stage size.
#include <cstdint>
#include <memory>

#include "common/swf_movie.hpp"

namespace kestrune::test {

inline std::shared_ptr<const SwfMovie> header_movie(std::uint8_t version, bool as3, std::int32_t width_twips = 11000,
                                                    std::int32_t height_twips = 8000) {
  auto movie = std::make_shared<SwfMovie>();
  movie->header.header.version = version;
  movie->header.header.stage_size = {swf::Twips(0), swf::Twips(width_twips), swf::Twips(0), swf::Twips(height_twips)};
  if (as3) movie->header.file_attributes = swf::FileAttributes(swf::FileAttributes::IS_ACTION_SCRIPT_3);
  return movie;
}

}  // namespace kestrune::test
