#pragma once
// The memo of one lookup site of the op list (a property read, write or
// call, a name search through the scopes and the domain). The site's name
// is fixed, so what it finds depends only on the tables it searches:
// - for the last few vtables it searched, the property the name resolved to
//   there, none included, keyed by the vtable's shape, which changes whenever
//   the table's names change and is never reused;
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
  static constexpr std::size_t kEntries = 4;
  struct Entry {
    std::uint64_t shape = 0;  // 0: empty
    const Property* property = nullptr;
  };
  std::array<Entry, kEntries> entries{};
  std::uint8_t next = 0;

  std::uint64_t domain_id = 0;  // 0: empty
  std::uint64_t definitions_epoch = 0;
  const Definition* definition = nullptr;
};

}  // namespace kestrune::avm2
