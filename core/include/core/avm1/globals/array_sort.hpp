#pragma once
// Array.prototype.sort and sortOn: an in-place quicksort (pivot first, an
// explicit stack of ranges) over a list of the receiver's elements, written
// back once at the end. The order of equal keys and the calls a compare
// function receives follow from that algorithm, so it is kept exactly.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::array {

inline constexpr std::uint32_t CASEINSENSITIVE = 1;
inline constexpr std::uint32_t DESCENDING = 2;
inline constexpr std::uint32_t UNIQUESORT = 4;
inline constexpr std::uint32_t RETURNINDEXEDARRAY = 8;
inline constexpr std::uint32_t NUMERIC = 16;

// More elements than this are not sorted: the sort ends with the script time
// limit's error instead of building a list the size of a hostile "length".
inline constexpr std::int32_t kMaxSortEntries = 1 << 24;

Result<Value> sort(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> sort_on(Activation& activation, Object this_object, std::span<const Value> args);

}  // namespace kestrune::avm1::globals::array
