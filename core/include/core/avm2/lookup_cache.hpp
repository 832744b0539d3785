#pragma once
// The memo of one lookup site of the op list (a property read, write or
// call, a name search through the scopes and the domain). The site's name
// is fixed, so what it finds depends only on the tables it searches:
// - for the last few vtables it searched, the property the name resolved to
//   there, none included, keyed by the vtable's shape, which changes whenever
//   the table's names change and is never reused. A shape has two places,
//   picked by a hash of it, the one seen last first: a name search through
//   a scope chain meets one vtable per scope, each time in the same order,
//   and a ring of places shorter than the chain would lose every entry
//   before its next use;
// - the definition it found through a domain chain, keyed by the domain's
//   identity and the definitions epoch, which changes whenever any domain
//   gains a definition.
// A matching entry is exact; the others are simply ignored.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kestrune::avm2 {

struct Property;
struct Definition;

struct LookupCache {
  static constexpr std::size_t kSetBits = 2;
  static constexpr std::size_t kEntries = std::size_t{2} << kSetBits;
  struct Entry {
    std::uint64_t shape = 0;  // 0: empty
    const Property* property = nullptr;
  };
  std::array<Entry, kEntries> entries{};
  // The first of the shape's two places. (Shapes are counted out, so
  // neighbours and strides are spread by a multiplicative hash.)
  Entry* places_of(std::uint64_t shape) {
    return &entries[2 * static_cast<std::size_t>((shape * 0x9E37'79B9'7F4A'7C15ull) >> (64 - kSetBits))];
  }

  std::uint64_t domain_id = 0;  // 0: empty
  std::uint64_t definitions_epoch = 0;
  const Definition* definition = nullptr;
};

}  // namespace kestrune::avm2
