/*
 * Turns an instant into date text by walking a small strftime-like pattern. A Form picks the
 * pattern and says whether the local offset applies. The instant is then split into fields once,
 * at that offset, and each piece is appended to the output, so the offset both shifts the fields
 * and supplies the printed zone.
 */
#include "core/avm2/date/format.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdlib>

namespace kestrune::avm2::date {
namespace {

// In the order of Form.
constexpr std::array<FormPattern, 6> kForms = {{
    {"%a %b %-d %T GMT%z %-Y", true},
    {"%a %b %-d %-Y", true},
    {"%T GMT%z", true},
    {"%a %b %-d %-Y %T %p", true},
    {"%T %p", true},
    {"%a %b %-d %T %-Y UTC", false},
}};

void two_digits(std::string& out, std::int64_t n) {
  out += static_cast<char>('0' + n / 10 % 10);
  out += static_cast<char>('0' + n % 10);
}

}  // namespace

FormPattern form_pattern(Form form) { return kForms[static_cast<std::size_t>(form)]; }

std::string expand(std::string_view pattern, const DateTime& when, std::int32_t offset) {
  const Fields f = when.fields(offset);
  std::string out;
  out.reserve(40);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    char c = pattern[++i];
    // The dash is dropped without effect, since %d and %Y are written unpadded either way.
    if (c == '-' && i + 1 < pattern.size()) c = pattern[++i];
    switch (c) {
      case 'a': out += kWeekdayNames[static_cast<std::size_t>(f.weekday)]; break;
      case 'b': out += kMonthNames[static_cast<std::size_t>(f.month)]; break;
      case 'd': out += fmt::format_int(f.day).c_str(); break;
      case 'T':
        two_digits(out, f.hours);
        out += ':';
        two_digits(out, f.minutes);
        out += ':';
        two_digits(out, f.seconds);
        break;
      case 'z': {
        // Seconds become whole minutes before the sign is split off, so 19800 prints as +0530 and
        // -12600 as -0330. two_digits gets absolute values because a negative remainder would not
        // give a digit character.
        const std::int64_t minutes = std::llround(offset / 60.0);
        out += minutes < 0 ? '-' : '+';
        two_digits(out, std::llabs(minutes) / 60);
        two_digits(out, std::llabs(minutes) % 60);
        break;
      }
      case 'p': out += f.hours < 12 ? "AM" : "PM"; break;
      case 'Y':
        if (f.year > 9999) out += '+';
        out += fmt::format_int(f.year).c_str();
        break;
      default: out += '%', out += c; break;
    }
  }
  return out;
}

std::string format(Form form, const DateTime& when, std::int32_t local_offset) {
  const FormPattern p = form_pattern(form);
  return expand(p.pattern, when, p.local ? local_offset : 0);
}

}  // namespace kestrune::avm2::date
