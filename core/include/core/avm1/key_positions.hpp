#pragma once
// avm1::KeyPositions: the two places in member tables where a site that
// looks one name up found it.
#include <cstddef>
#include <cstdint>

namespace kestrune::avm1 {

// Where a site that reads one name of many maps found it (the name of
// objects made by two constructors, or given their members in two orders,
// sits at one of two places): the first place it was found, and the last
// other place a search found it. A hit at the second keeps them, so two
// layouts in turn each hit where they are; a third layout takes only the
// second place, so the first still hits one read in three. A hint alone, as
// the look-ups that take it check: an entry there counts only when its key
// is the very string looked up. The places are found by the scan of a map
// too small to be indexed (PropertyMap::kIndexedFrom), so 16 bits hold
// them; one past that would not be remembered. kNone lies past the end of
// any such map.
struct KeyPositions {
  static constexpr std::uint16_t kNone = 0xFFFF;
  std::uint16_t first = kNone;
  std::uint16_t second = kNone;
  void found_at(std::size_t position) {
    if (position >= kNone) return;
    (first == kNone ? first : second) = static_cast<std::uint16_t>(position);
  }
};

}  // namespace kestrune::avm1
