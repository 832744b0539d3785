// The kern table reader on any bytes: every count and offset is checked, so
// parsing and lookups never read outside the table.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/font/kern_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto table = kestrune::font::KernTable::parse(std::vector<std::uint8_t>(data, data + size));
  if (!table) return 0;
  (void)table->format0_pair_count();
  for (std::uint32_t left = 0; left < 64; ++left)
    for (std::uint32_t right = 0; right < 64; ++right)
      (void)table->lookup(static_cast<std::uint16_t>(left * 37), static_cast<std::uint16_t>(right * 53));
  (void)table->lookup(0xFFFF, 0xFFFF);
  return 0;
}
