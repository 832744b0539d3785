#pragma once
// Small conversions several classes share: reading a list of numbers or
// names out of an array-like object, a text field's size in pixels, and the
// tab stops of an HTML attribute.
#include <cstdint>
#include <vector>

#include "common/avm_string.hpp"
#include "core/avm1/error.hpp"
#include "render/matrix.hpp"
#include "wstr/wstr.hpp"

namespace kestrune::avm1::globals {

// Elements [from, to) as tab stops: each to the nearest integer, ties to
// even; NaN, the infinities and values outside the 32-bit range become the
// smallest 32-bit integer.
Result<std::vector<std::int32_t>> collect_tab_stops(Activation& activation, Object object, std::int32_t from,
                                                    std::int32_t to);
// Elements [from, to) converted to strings, in order.
Result<std::vector<AvmString>> collect_names(Activation& activation, Object object, std::int32_t from, std::int32_t to);

struct PixelSize {
  double width;
  double height;
};
// A text field's bounds (refreshed by the caller when stale) through the
// field's own matrix, in pixels.
PixelSize text_field_size(const swf::Rectangle& bounds, const render::Matrix& matrix);

// The items of a comma-separated tab-stop attribute that read as numbers once
// tab, line feed, carriage return and space are trimmed from both ends.
std::vector<wstr::WStr> html_tab_stops(wstr::WStr attribute);

}  // namespace kestrune::avm1::globals
