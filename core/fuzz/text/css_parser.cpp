// The CSS parser of style sheets on any bytes, read as a narrow text and, from
// the same bytes in pairs, as a wide one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/html/style_sheet.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)kestrune::html::StyleSheet::parse_css(wstr::WStr::from_bytes({data, size}));
  std::vector<std::uint16_t> units(size / 2);
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<std::uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
  (void)kestrune::html::StyleSheet::parse_css(wstr::WStr::from_wide(std::span<const std::uint16_t>(units)));
  return 0;
}
