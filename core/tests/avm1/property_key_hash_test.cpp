// The name hash against its definition: 64-bit FNV-1a over each unit
// lower-cased, two bytes low first, then one 0xFF byte.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/avm1/property_map.hpp"
#include "wstr/utils.hpp"

namespace kestrune::avm1 {
namespace {

// Works the hash out one byte at a time, as a reference for the faster forms. The unsigned product
// wraps at 64 bits, which the hash relies on.
std::uint64_t by_definition(const std::vector<std::uint16_t>& units) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto feed = [&](std::uint8_t byte) { h = (h ^ byte) * 0x100000001b3ull; };
  for (std::uint16_t unit : units) {
    // Lower-cases the whole unit before splitting it, so 'S' feeds 0x73 and then 0x00.
    const std::uint16_t lower = wstr::utils::to_lower_unit(unit);
    feed(static_cast<std::uint8_t>(lower & 0xFF));
    feed(static_cast<std::uint8_t>(lower >> 8));
  }
  feed(0xFF);
  return h;
}

TEST(PropertyKeyHash, NarrowAndWideUnitsHashByDefinition) {
  const std::vector<std::vector<std::uint16_t>> cases = {
      {},
      {'S', 't', 'r', 'i', 'n', 'g'},
      {'_', 'x', '@', 'Z', '[', '`', 'a', '{', 0x7F},
      {0xC0, 0xC9, 0xB5, 0xFF, 'A', 0xE9},  // Latin-1 letters that lower through the table
      {'a', 0x0391, 0x3042, 'B'},           // wide units
  };
  for (const auto& units : cases) {
    SCOPED_TRACE(units.size());
    bool narrow = true;
    for (std::uint16_t u : units) narrow = narrow && u < 0x100;
    // A name whose units all fit in a byte is hashed in both storage forms. They must agree, or a
    // key stored narrow would be missed when looked up wide.
    if (narrow) {
      std::vector<std::uint8_t> bytes(units.begin(), units.end());
      const auto view = wstr::WStr::from_bytes(bytes);
      EXPECT_EQ(property_key_hash(view), by_definition(units));
    }
    const auto wide = wstr::WStr::from_wide(std::span<const std::uint16_t>(units));
    EXPECT_EQ(property_key_hash(wide), by_definition(units));
  }
}

TEST(PropertyKeyHash, ConstantsOfAsciiNamesHashAsAtRunTime) {
  // '@', '[', '`' and '{' sit directly beside the letter ranges, so they expose a case fold that
  // reaches one character too far.
  for (const char* name : {"", "__proto__", "constructor", "Prototype", "ASSetPropFlags", "_x", "@[`{~", "A1z9"}) {
    SCOPED_TRACE(name);
    const std::string_view text(name);
    EXPECT_EQ(ascii_property_key_hash(text), property_key_hash(wstr::WStr::from_latin1(text)));
  }
}

}  // namespace
}  // namespace kestrune::avm1
