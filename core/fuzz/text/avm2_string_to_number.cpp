// The string-to-number grammar on arbitrary narrow and wide strings: no
// crash, no hang, bounded memory whatever the digits and exponents.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/avm2/value.hpp"

// Splits the first byte into settings and feeds the rest to string_to_f64 and string_to_int as a
// wide or a narrow string. A first byte of 0xC8 gives version 8, not strict, wide, and 16 for
// string_to_int.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  ++data;
  --size;
  const auto version = static_cast<std::uint8_t>(flags & 0x1F);
  const bool strict = (flags & 0x20) != 0;
  if (flags & 0x40) {
    // An odd last byte is dropped: 5 bytes make 2 units, so index 2 * i + 1 stays inside the data.
    std::vector<std::uint16_t> units(size / 2);
    for (std::size_t i = 0; i < units.size(); ++i)
      units[i] = static_cast<std::uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const auto s = wstr::WStr::from_wide(std::span<const std::uint16_t>(units));
    (void)kestrune::avm2::value::string_to_f64(s, version, strict);
    (void)kestrune::avm2::value::string_to_int(s, flags >> 7 ? 16 : 0, strict);
  } else {
    const auto s = wstr::WStr::from_bytes(std::span<const std::uint8_t>(data, size));
    if (auto n = kestrune::avm2::value::string_to_f64(s, version, strict))
      (void)kestrune::avm2::value::number_to_string(*n);
    (void)kestrune::avm2::value::string_to_int(s, 36, strict);
  }
  return 0;
}
