#pragma once
// The script blocks of each root frame of a movie, in tag order.
#include <vector>

#include "common/swf_movie.hpp"

namespace swfrun {

struct FrameScripts {
  std::vector<kestrune::SwfSlice> init_actions;  // DoInitAction bodies
  std::vector<kestrune::SwfSlice> actions;       // DoAction bodies
};

// One entry per root frame (at least one); a tag stream cut short ends the
// walk where it breaks.
std::vector<FrameScripts> root_frame_scripts(const std::shared_ptr<const kestrune::SwfMovie>& movie);

}  // namespace swfrun
