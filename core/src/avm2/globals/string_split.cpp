// The collectors of String/split.
#include "core/avm2/globals/string_split.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/globals/regexp.hpp"
#include "wstr/ops.hpp"

namespace kestrune::avm2::string_split {

// Cuts a string into a list of at most limit pieces, either by code point or at a separator. Text
// beyond the last permitted piece is dropped, not joined to it.
std::vector<Value> by_code_point(Context& cx, AvmString s, std::uint32_t limit) {
  std::vector<Value> pieces;
  if (limit == 0) return pieces;
  each_code_point(s.as_wstr(), [&](std::uint32_t start, std::uint32_t end) {
    pieces.push_back(Value(regexp::text_of(cx, s, {start, end})));
    return pieces.size() < limit;
  });
  return pieces;
}

std::vector<Value> by_separator(Context& cx, AvmString s, wstr::WStr separator, std::uint32_t limit) {
  std::vector<Value> pieces;
  const wstr::WStr units = s.as_wstr();
  std::uint32_t pos = 0;
  while (pieces.size() < limit) {
    const auto found = units.slice_from(pos).find(separator);
    if (!found) {
      pieces.push_back(Value(regexp::text_of(cx, s, {pos, units.len()})));
      break;
    }
    // With "a,b" and ",", the first round adds "a" and moves pos to 2; the second finds no
    // separator and adds "b".
    pieces.push_back(Value(regexp::text_of(cx, s, {pos, pos + *found})));
    pos += *found + separator.len();
  }
  return pieces;
}

}  // namespace kestrune::avm2::string_split
