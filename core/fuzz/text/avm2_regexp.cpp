// A regular expression (pattern, flags, subject) searched as a global loop
// walks it: every match and capture lies inside the subject, each search
// starts at or after the previous end, and hostile patterns end with a limit
// instead of a hang. Input: one flags byte, one pattern-length byte, the
// pattern (Latin-1), then the subject (wide when the flags byte's top bit is
// set, as little-endian units).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/avm2/regexp/regexp.hpp"
#include "gc/arena.hpp"

using namespace kestrune;
using namespace kestrune::avm2;

namespace {
struct FuzzRoot {
  void trace(gc::Tracer&) const {}
};

void check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  const std::size_t pattern_len = std::min<std::size_t>(data[1], size - 2);
  const std::span<const std::uint8_t> pattern(data + 2, pattern_len);
  const std::span<const std::uint8_t> rest(data + 2 + pattern_len, size - 2 - pattern_len);
  std::vector<std::uint16_t> units;
  if (flags & 0x80)
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
      units.push_back(static_cast<std::uint16_t>(rest[i] | (rest[i + 1] << 8)));

  gc::Arena<FuzzRoot> arena([](gc::Mutation&) { return FuzzRoot{}; });
  arena.mutate([&](gc::Mutation& mc, FuzzRoot&) {
    RegExp re(AvmString::new_wstr(mc, wstr::WStr::from_bytes(pattern)));
    re.set_flags(RegExpFlags{static_cast<std::uint8_t>(flags & 0x1F)});
    const AvmString subject = (flags & 0x80) ? AvmString::new_wstr(
                                                   mc, wstr::WStr::from_wide(std::span<const std::uint16_t>(units)))
                                             : AvmString::new_wstr(mc, wstr::WStr::from_bytes(rest));
    const std::uint32_t len = subject.len();
    std::uint64_t last = 0;
    for (int step = 0; step < 1000 && last <= len; ++step) {
      auto found = re.exec(subject, last);
      if (!found || !*found) break;
      const RegExpMatch& m = **found;
      check(m.range.start >= last && m.range.start <= m.range.end && m.range.end <= len);
      for (const auto& g : m.captures) check(!g || (g->start <= g->end && g->end <= len));
      last = m.range.end == m.range.start ? m.range.end + 1 : m.range.end;
    }
    (void)re.group_names();
  });
  return 0;
}
