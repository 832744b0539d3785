#pragma once
// The strict reader of date strings behind Date.parse and the one-string
// Date constructor: whitespace-separated tokens of a few exact shapes in any
// order. It reads each unit once, so megabytes of input cost linear time and
// no memory beyond the token being looked at.
#include <cstdint>
#include <optional>

#include "wstr/wstr.hpp"

namespace kestrune::avm2::date {

// A month's number (0 for January) from its three-letter English name,
// compared unit by unit and case-sensitively.
std::optional<std::int32_t> month_from_name(wstr::WStr name);

// The time value the text names, or none when it cannot be read. A text
// without a zone token is read in the zone `local_offset` seconds east of UTC.
std::optional<double> parse(wstr::WStr text, std::int32_t local_offset);

}  // namespace kestrune::avm2::date
