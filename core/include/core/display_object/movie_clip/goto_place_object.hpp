#pragma once
// The display changes a goto folds per depth before it applies them, so that
// no child is created for an intermediate frame only to be removed later.
#include <cstdint>
#include <string>

#include "swf/display_list.hpp"

namespace kestrune {

struct GotoPlaceObject {
  swf::PlaceObject place_object;
  std::uint32_t index = 0;      // order of first appearance in the goto, from 1
  std::uint64_t tag_start = 0;  // body offset of the first PlaceObject folded in
  std::uint16_t frame = 0;      // the frame whose PlaceObject set the action
  std::uint8_t version = 1;     // of the first PlaceObject folded in

  std::int32_t depth() const { return place_object.depth; }
  // A later PlaceObject at the same depth: its action (unless Modify, with
  // its frame) and the transform-like fields it has; the rest stays.
  void merge(GotoPlaceObject later);
  // A rewind's Place describes the child completely: identity matrix and
  // colour transform, ratio 0, Normal blending, no cache, transparent
  // background and no filters where the record has none.
  static void give_rewind_defaults(swf::PlaceObject& place);
};

// The record's debug form for logs: action, depth and the fields it has.
std::string describe(const swf::PlaceObject& place);

}  // namespace kestrune
