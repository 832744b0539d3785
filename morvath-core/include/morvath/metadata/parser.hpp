#pragma once
// Reads the clock metadata ("morvath" elements with their "element" and "option"
// children) out of a face's SVG text.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "morvath/metadata/clock_element.hpp"

namespace morvath::metadata {

// The clock elements in document order, with pivot and glyph markers resolved
// against the drawing. Incomplete elements are skipped (some with a warning);
// broken XML, an unparsable drawing or a missing marker is an error text.
base::Result<std::vector<ClockElement>, std::string> parse_elements(std::string_view svg);
// The options in document order; an option without name or hide is skipped
// with a warning.
base::Result<std::vector<ClockOption>, std::string> parse_options(std::string_view svg);

}  // namespace morvath::metadata
