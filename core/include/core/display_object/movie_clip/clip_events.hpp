#pragma once
// The handler list an AVM1 clip keeps of the clip actions of its PlaceObject
// record (the events themselves are in clip_event.hpp).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/display_object/clip_event.hpp"
#include "swf/display_list.hpp"

namespace kestrune {

// One AVM1 onClipEvent handler of a clip.
struct ClipEventHandler {
  SwfSlice action_data;
  std::uint32_t events = 0;
  // The key of a key-press handler; 0 for none.
  std::uint8_t key_code = 0;

  // The key code of a SWF key-press code: 0-6, 8, 13-19 and 32-126 are
  // themselves; every other value names no key.
  static std::optional<std::uint8_t> key_code_from_swf(std::uint8_t code);
};

namespace movie_clip {

// One handler per record, in record order: its events masked by the record
// set's flags, its key code, its bytecode as a range of `movie` (the empty
// range when the bytes lie outside the movie's data).
std::vector<ClipEventHandler> clip_event_handlers(const swf::ClipActions& actions,
                                                  const std::shared_ptr<const SwfMovie>& movie);

}  // namespace movie_clip

}  // namespace kestrune
