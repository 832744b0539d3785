// The restrict-pattern parser on any bytes, as a wide pattern (units in
// pairs, lone surrogates included), with the invariant that every list
// comes out sorted and merged and that the filter keeps what it allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/display_object/edit_text.hpp"

namespace {

void check_sorted_and_merged(const std::vector<kestrune::EditTextRestrict::Range>& ranges) {
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].first > ranges[i].second || ranges[i].second > 0x10FFFF) std::abort();
    if (i > 0 && ranges[i].first <= std::uint64_t{ranges[i - 1].second} + 1) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint16_t> units(size / 2);
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<std::uint16_t>(data[2 * i] | data[2 * i + 1] << 8);
  const auto restrict = kestrune::EditTextRestrict::parse(wstr::WStr::from_wide(std::span<const std::uint16_t>(units)));
  check_sorted_and_merged(restrict.allowed);
  check_sorted_and_merged(restrict.disallowed);
  for (std::uint16_t unit : units) {
    if (restrict.allows(unit)&& restrict.filter(unit) != std::optional<std::uint32_t>(unit)) std::abort();
  }
  return 0;
}
