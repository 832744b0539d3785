// Font-family lists of style sheets mapped to the device fonts' names.
#include <array>
#include <string_view>
#include <utility>

#include "core/html/style_sheet.hpp"

namespace kestrune::html::style_sheet {

namespace {

// The CSS generic families the device fonts stand for. "monospace" is the
// CSS name of the typewriter face; "mono" is kept for the sheets that use it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kGenericFamilies{{
    {"sans-serif", "_sans"},
    {"serif", "_serif"},
    {"mono", "_typewriter"},
    {"monospace", "_typewriter"},
}};

void append_entry(wstr::WString& out, wstr::WStr entry) {
  std::uint32_t start = 0;
  while (start < entry.len() && entry[start] == ' ') ++start;
  entry = entry.slice_from(start);
  if (entry.is_empty()) return;
  if (!out.is_empty()) out.push_byte(',');
  for (const auto& [css, device] : kGenericFamilies) {
    if (entry == wstr::WStr::from_latin1(css)) {
      out.push_str(wstr::WStr::from_latin1(device));
      return;
    }
  }
  out.push_str(entry);
}

}  // namespace

wstr::WString map_font_family(wstr::WStr list) {
  wstr::WString out;
  std::uint32_t start = 0;
  for (std::uint32_t i = 0; i <= list.len(); ++i) {
    if (i == list.len() || list[i] == ',') {
      append_entry(out, list.slice(start, i));
      start = i + 1;
    }
  }
  return out;
}

}  // namespace kestrune::html::style_sheet
