#pragma once
// An AS3 movie of clips nested `levels` deep: sprite 1 is empty, sprite n
// places sprite n - 1 at depth 1, and the root places the outermost at depth 1.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "short_tag_writer.hpp"

namespace kestrune::bench {

inline std::shared_ptr<const SwfMovie> nested_clips(std::uint8_t levels, std::string_view url) {
  kestrune::test::ShortTagWriter w;
  w.tag(39, {1, 0, 1, 0, 0x40, 0x00, 0x00, 0x00});  // DefineSprite 1: ShowFrame, End
  for (std::uint8_t id = 2; id <= levels; ++id) {
    // DefineSprite id: PlaceObject2 of id - 1 at depth 1, ShowFrame, End.
    w.tag(39, {id, 0, 1, 0, 0x85, 0x06, 0x02, 1, 0, static_cast<std::uint8_t>(id - 1), 0, 0x40, 0x00, 0x00, 0x00});
  }
  w.tag(26, {0x02, 1, 0, levels, 0});
  w.tag(1, {});
  w.tag(0, {});
  return kestrune::test::one_frame_as3_movie(w, std::string(url));
}

}  // namespace kestrune::bench
