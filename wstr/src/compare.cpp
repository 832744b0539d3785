// Equality, order and case-insensitive comparison by units alone, and the ASCII
// case conversions.
#include <algorithm>
#include <cstring>

#include "wstr/buf.hpp"
#include "wstr/common.hpp"
#include "wstr/utils.hpp"

namespace wstr {
namespace {

// Both pointers must have at least n units. The widths may differ because the operands are
// promoted to int before comparison, so byte 0xE9 equals unit 0x00E9.
template <class A, class B>
bool units_equal(const A* a, const B* b, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The first differing mapped unit decides; if there is none, the shorter string comes first. For
// "ab" and "abc" the two shared units agree and 2 <=> 3 gives less.
template <class A, class B, class Map>
std::strong_ordering compare_units(const A* a, std::uint32_t na, const B* b, std::uint32_t nb, Map map) {
  const std::uint32_t n = std::min(na, nb);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint16_t x = map(a[i]);
    const std::uint16_t y = map(b[i]);
    if (x != y) return x <=> y;
  }
  return na <=> nb;
}

// Calls f(a_units, b_units) with typed pointers for the two widths.
template <class F>
auto with_units(WStr a, WStr b, F f) {
  // The widths are tested once here, so the loops inside f run on plain typed pointers. f is
  // instantiated for all four pairings and must return the same type in each.
  if (!a.is_wide()) {
    if (!b.is_wide()) return f(a.narrow().data(), b.narrow().data());
    return f(a.narrow().data(), b.wide().data());
  }
  if (!b.is_wide()) return f(a.wide().data(), b.narrow().data());
  return f(a.wide().data(), b.wide().data());
}

constexpr std::uint16_t ascii_lower(std::uint16_t u) { return (u >= 'A' && u <= 'Z') ? u + 32 : u; }
constexpr std::uint16_t ascii_upper(std::uint16_t u) { return (u >= 'a' && u <= 'z') ? u - 32 : u; }

struct Identity {
  std::uint16_t operator()(std::uint16_t u) const { return u; }
};
// Folds through utils::to_lower_unit, not through ascii_lower, which serves the ASCII conversions
// below.
struct Lower {
  std::uint16_t operator()(std::uint16_t u) const { return utils::to_lower_unit(u); }
};

// Copies first, then rewrites the copy in place. The pointer type is chosen from the width of s,
// so this relies on to_owned keeping that width.
template <bool Upper>
WString ascii_case_copy(WStr s) {
  WString out = s.to_owned();
  if (!s.is_wide()) {
    std::uint8_t* p = static_cast<std::uint8_t*>(out.as_wstr_mut().data());
    for (std::uint32_t i = 0, n = s.len(); i < n; ++i) {
      const std::uint8_t b = p[i];
      p[i] = static_cast<std::uint8_t>(Upper ? ascii_upper(b) : ascii_lower(b));
    }
  } else {
    std::uint16_t* p = static_cast<std::uint16_t*>(out.as_wstr_mut().data());
    for (std::uint32_t i = 0, n = s.len(); i < n; ++i) {
      const std::uint16_t u = p[i];
      p[i] = Upper ? ascii_upper(u) : ascii_lower(u);
    }
  }
  return out;
}

}  // namespace

// Reads len() units from both strings, so the caller must already know that the lengths are equal.
bool WStr::eq_mixed_width(WStr other) const {
  return with_units(*this, other, [n = len()](auto* a, auto* b) { return units_equal(a, b, n); });
}

std::strong_ordering WStr::cmp(WStr other) const {
  if (!is_wide() && !other.is_wide()) {
    const std::uint32_t n = std::min(len(), other.len());
    // memcmp compares unsigned bytes, which is unit order for narrow strings. The test of n keeps
    // the data pointers of empty strings out of the call.
    const int c = n ? std::memcmp(data_, other.data_, n) : 0;
    if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    return len() <=> other.len();
  }
  // memcmp would not do for wide units: on a little-endian machine 0x0100 is stored as 00 01 and
  // 0x00FF as FF 00, so byte order would put the larger unit first.
  return with_units(*this, other,
                    [&](auto* a, auto* b) { return compare_units(a, len(), b, other.len(), Identity{}); });
}

bool WStr::is_latin1() const { return !is_wide() || detail::all_latin1_units(wide().data(), len()); }

bool WStr::eq_ignore_case(WStr other) const {
  // The mapping is unit for unit and cannot change a length, so strings of different lengths are
  // unequal without a scan.
  if (len() != other.len()) return false;
  return cmp_ignore_case(other) == std::strong_ordering::equal;
}

std::strong_ordering WStr::cmp_ignore_case(WStr other) const {
  return with_units(*this, other, [&](auto* a, auto* b) { return compare_units(a, len(), b, other.len(), Lower{}); });
}

WString WStr::to_ascii_lowercase() const { return ascii_case_copy<false>(*this); }
WString WStr::to_ascii_uppercase() const { return ascii_case_copy<true>(*this); }

void WStrMut::make_ascii_lowercase() {
  const std::uint32_t n = len();
  if (!is_wide()) {
    std::uint8_t* p = static_cast<std::uint8_t*>(data_);
    for (std::uint32_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(ascii_lower(p[i]));
  } else {
    std::uint16_t* p = static_cast<std::uint16_t*>(data_);
    for (std::uint32_t i = 0; i < n; ++i) p[i] = ascii_lower(p[i]);
  }
}

}  // namespace wstr
