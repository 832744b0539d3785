#pragma once
// The collectors of String/split: the pieces of a string as string values
// for a new Array, never more than the limit they are given.
#include <cstdint>
#include <vector>

#include "common/avm_string.hpp"
#include "core/avm2/value.hpp"
#include "wstr/common.hpp"
#include "wstr/utils.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::string_split {

// The code points of a text, a surrogate pair as one and an unpaired
// surrogate as one of its own, until `each` (start, end) answers false.
template <class Each>
void each_code_point(wstr::WStr s, Each each) {
  std::uint32_t i = 0;
  const std::uint32_t n = s.len();
  while (i < n) {
    const bool pair = wstr::utils::is_high_surrogate(s.unit(i)) && i + 1 < n &&
                      wstr::utils::is_low_surrogate(s.unit(i + 1));
    const std::uint32_t width = pair ? 2 : 1;
    if (!each(i, i + width)) return;
    i += width;
  }
}

// One piece per code point, at most `limit`.
std::vector<Value> by_code_point(Context& cx, AvmString s, std::uint32_t limit);
// The pieces between the non-overlapping occurrences of a non-empty
// separator, then the rest after the last one, at most `limit`; each piece
// shares the string's buffer.
std::vector<Value> by_separator(Context& cx, AvmString s, wstr::WStr separator, std::uint32_t limit);

}  // namespace kestrune::avm2::string_split
