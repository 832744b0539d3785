/*
 * Converts between script values and the plain lists and sizes used for text fields. The two
 * collectors walk a half-open index range of a script object and charge a step for each element,
 * so a huge range can be cut short by an error. The other two functions work on plain data and
 * cannot run script.
 */
#include "core/avm1/globals/list_conversions.hpp"

#include <cmath>
#include <limits>

#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/script_clock.hpp"

namespace kestrune::avm1::globals {

// An empty or reversed range, from >= to, gives an empty list. An error from the step count or
// from a conversion discards what was gathered so far.
Result<std::vector<std::int32_t>> collect_tab_stops(Activation& activation, Object object, std::int32_t from,
                                                    std::int32_t to) {
  std::vector<std::int32_t> stops;
  for (std::int32_t i = from; i < to; ++i) {
    OSTREL_TRY(count_step(activation));
    const double n = OSTREL_TRY(get_element(activation, object, i).to_number(activation));
    // Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    const double rounded = std::nearbyint(n);  // the default rounding mode: ties to even
    // The range is tested before the cast because casting an out-of-range double to an integer is
    // undefined. NaN fails both comparisons, so it takes the minimum value below, as 3e9 does.
    if (rounded >= -2147483648.0 && rounded <= 2147483647.0) {
      stops.push_back(static_cast<std::int32_t>(rounded));
    } else {
      stops.push_back(std::numeric_limits<std::int32_t>::min());
    }
  }
  return stops;
}

Result<std::vector<AvmString>> collect_names(Activation& activation, Object object, std::int32_t from,
                                             std::int32_t to) {
  std::vector<AvmString> names;
  for (std::int32_t i = from; i < to; ++i) {
    OSTREL_TRY(count_step(activation));
    names.push_back(OSTREL_TRY(get_element(activation, object, i).to_string(activation)));
  }
  return names;
}

// The corners are widened to double before subtracting, which keeps the difference from
// overflowing. Twenty twips make a pixel, so a span of 2000 gives 100.
PixelSize text_field_size(const swf::Rectangle& bounds, const render::Matrix& matrix) {
  const swf::Rectangle r = matrix.transform_rectangle(bounds);
  return {(static_cast<double>(r.x_max.value) - r.x_min.value) / 20,
          (static_cast<double>(r.y_max.value) - r.y_min.value) / 20};
}

std::vector<wstr::WStr> html_tab_stops(wstr::WStr attribute) {
  std::vector<wstr::WStr> stops;
  const auto blank = [](std::uint16_t u) { return u == '\t' || u == '\n' || u == '\r' || u == ' '; };
  for (wstr::WStr item : attribute.split(',')) {
    std::uint32_t start = 0;
    std::uint32_t end = item.len();
    while (start < end && blank(item.unit(start))) ++start;
    while (end > start && blank(item.unit(end - 1))) --end;
    // Blanks are trimmed for the number test alone and the item is kept with them: "10, x, 20"
    // gives "10" and " 20".
    if (item.slice(start, end).parse_f64()) stops.push_back(item);
  }
  return stops;
}

}  // namespace kestrune::avm1::globals
