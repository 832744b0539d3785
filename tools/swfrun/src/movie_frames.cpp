/*
 * Sorts a movie's script tags by root frame in one walk over the tag stream. The last entry of the
 * list is the frame being filled, and each ShowFrame opens the next.
 */
#include "movie_frames.hpp"

#include "swf/tag.hpp"

namespace swfrun {

using kestrune::SwfSlice;
namespace tag_utils = kestrune::tag_utils;

std::vector<FrameScripts> root_frame_scripts(const std::shared_ptr<const kestrune::SwfMovie>& movie) {
  const SwfSlice tags(movie);
  // The list starts with one entry so that back() is valid before any ShowFrame.
  std::vector<FrameScripts> frames(1);
  swf::read::Reader reader = tags.read_from(0);
  auto handler = [&](swf::read::Reader& body, std::uint16_t code, std::uint32_t) -> swf::Result<tag_utils::ControlFlow> {
    if (code == static_cast<std::uint16_t>(swf::TagCode::End)) return tag_utils::ControlFlow::Exit;
    if (code == static_cast<std::uint16_t>(swf::TagCode::DoAction)) {
      if (SwfSlice slice = tags.to_subslice(body.remaining()); !slice.empty())
        frames.back().actions.push_back(std::move(slice));
    } else if (code == static_cast<std::uint16_t>(swf::TagCode::DoInitAction)) {
      // The body opens with the 16-bit sprite id; reading it moves the reader on, so the slice
      // holds only the actions. A body too short for the id is skipped.
      if (body.read_u16()) {
        if (SwfSlice slice = tags.to_subslice(body.remaining()); !slice.empty())
          frames.back().init_actions.push_back(std::move(slice));
      }
    } else if (code == static_cast<std::uint16_t>(swf::TagCode::ShowFrame)) {
      frames.emplace_back();
    }
    return tag_utils::ControlFlow::Continue;
  };
  (void)tag_utils::decode_tags(reader, handler);
  // The blocks after the last ShowFrame belong to no frame that is shown.
  if (frames.size() > 1 && frames.back().actions.empty() && frames.back().init_actions.empty()) frames.pop_back();
  // Two ShowFrame tags with no script after them make three entries and return two; a script after
  // the second keeps the third entry.
  return frames;
}

}  // namespace swfrun
