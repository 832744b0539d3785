#pragma once
// The six string forms of a date, each a fixed pattern expanded with English
// names whatever the locale.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/avm2/date/date_time.hpp"

namespace kestrune::avm2::date {

enum class Form : std::uint8_t { String, DateString, TimeString, LocaleString, LocaleTimeString, UtcString };

// The form's pattern, and whether it shows local time (else UTC).
struct FormPattern {
  std::string_view pattern;
  bool local;
};
FormPattern form_pattern(Form form);

// Expands a pattern for the date-time read `offset` seconds east of UTC:
// %a weekday, %b month, %-d day, %T hh:mm:ss, %z the offset as +hhmm (to the
// nearest minute), %p AM/PM, %-Y the year (a '+' above 9,999).
std::string expand(std::string_view pattern, const DateTime& when, std::int32_t offset);

// The text of a form; `local_offset` is ignored by the UTC form.
std::string format(Form form, const DateTime& when, std::int32_t local_offset);

}  // namespace kestrune::avm2::date
