#pragma once
// A movie of the real fixtures, read and parsed; null when it cannot be read.
#include <memory>
#include <span>
#include <string>

#include "base/file.hpp"
#include "common/swf_movie.hpp"
#include "swf/container.hpp"
#include "base/testing/paths.hpp"

namespace kestrune::testing {

inline std::shared_ptr<const SwfMovie> real_movie(const std::string& path) {
  const std::string full = std::string(OSTREL_FIXTURES_DIR) + "/real/" + path;
  auto bytes = base::read_file_bounded(full, swf::read::MAX_DECOMPRESSED_LEN);
  if (!bytes) return nullptr;
  auto movie = SwfMovie::from_data(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
                                   "file://" + full);
  if (!movie) return nullptr;
  return std::make_shared<const SwfMovie>(std::move(*movie));
}

}  // namespace kestrune::testing
