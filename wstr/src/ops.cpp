// Trimming, prefixes, splitting on one unit, replacing, repeating and joining.
#include <algorithm>
#include <cstring>

#include "wstr/ops.hpp"

namespace wstr {
namespace {

// Narrower than is_script_whitespace: units 0x0B and 0x0C are not trimmed by trim and trim_start.
bool is_basic_whitespace(std::uint16_t u) { return u == 0x09 || u == 0x0A || u == 0x0D || u == 0x20; }

// The white space skipped before number conversion; the wide-only units count
// only in wide strings (a narrow string cannot hold them anyway).
bool is_script_whitespace(std::uint16_t u) {
  if ((u >= 0x09 && u <= 0x0D) || u == 0x20) return true;
  return (u >= 0x2000 && u <= 0x200B) || u == 0x2028 || u == 0x2029 || u == 0x205F || u == 0x3000;
}

// Gives the index of the first unit that fails the test, or the length if all pass, in which case
// slicing from it leaves an empty string.
template <class Test>
std::uint32_t skip_forward(WStr s, Test test) {
  std::uint32_t i = 0;
  const std::uint32_t n = s.len();
  while (i < n && test(s.unit(i))) ++i;
  return i;
}

// Gives an exclusive end that never falls below start. For three blanks trim passes start 3, the
// loop does not run, and the slice 3 to 3 is empty rather than reversed.
template <class Test>
std::uint32_t skip_backward(WStr s, std::uint32_t start, Test test) {
  std::uint32_t end = s.len();
  while (end > start && test(s.unit(end - 1))) --end;
  return end;
}

// Appends the pieces between the searcher's matches and the replacement for
// each match; the tail is always appended, so a wide string stays wide.
template <class Searcher>
WString replace_matches(WStr s, Searcher searcher, WStr replacement) {
  WString out;
  std::uint32_t last = 0;
  while (auto m = searcher.next_match()) {
    // Needs matches in ascending order without overlap, so that last never passes m->start. For
    // "a,b" with the comma replaced by ";;" this pushes "a", then ";;", and the tail after the
    // loop adds "b".
    out.push_str(s.slice(last, m->start));
    out.push_str(replacement);
    last = m->end;
  }
  out.push_str(s.slice_from(last));
  return out;
}

// Copies the units of `s` into `dst` (narrowing or zero-extending).
template <class T>
void copy_units(T* dst, WStr s) {
  const std::uint32_t n = s.len();
  // T is the width of the destination. Equal widths are copied as one block; the other two cases
  // convert unit by unit.
  if (sizeof(T) == 1 && !s.is_wide()) {
    std::memcpy(dst, s.narrow().data(), n);
  } else if (sizeof(T) == 2 && s.is_wide()) {
    std::memcpy(dst, s.wide().data(), static_cast<std::size_t>(n) * 2);
  } else if (s.is_wide()) {
    const std::uint16_t* p = s.wide().data();
    // Narrowing drops the high byte, so a wide string may go to a byte buffer only if its units
    // are all below 256. repeat and join check that with is_latin1 before they choose the buffer.
    for (std::uint32_t i = 0; i < n; ++i) dst[i] = static_cast<T>(p[i]);
  } else {
    const std::uint8_t* p = s.narrow().data();
    for (std::uint32_t i = 0; i < n; ++i) dst[i] = p[i];
  }
}

// Needs a non-empty s, as doubling a filled count of 0 would never end, and a total that is a
// whole multiple of its length.
template <class T>
void fill_repeated(T* dst, WStr s, std::uint64_t total) {
  copy_units(dst, s);
  std::uint64_t filled = s.len();
  // Doubling the filled part makes O(log n) block copies.
  while (filled <= total / 2) {
    std::memcpy(dst + filled, dst, filled * sizeof(T));
    filled *= 2;
  }
  // Copies what doubling left over, which is shorter than the filled part, so source and
  // destination do not overlap. With 3 units repeated 5 times, total is 15, filled goes 3, 6, 12,
  // and this copies the last 3.
  std::memcpy(dst + filled, dst, (total - filled) * sizeof(T));
}

}  // namespace

WStr WStr::trim() const {
  const std::uint32_t start = skip_forward(*this, is_basic_whitespace);
  return slice(start, skip_backward(*this, start, is_basic_whitespace));
}

WStr WStr::trim_start() const { return slice_from(skip_forward(*this, is_basic_whitespace)); }

WStr WStr::trim_start_whitespace() const { return slice_from(skip_forward(*this, is_script_whitespace)); }

WStr WStr::trim_start_matches(const UnitSet& set) const {
  return slice_from(skip_forward(*this, [&](std::uint16_t u) { return set.contains(u); }));
}

bool WStr::starts_with(WStr needle) const {
  pattern::StrSearcher searcher(*this, needle);
  // One step is enough: next() tests a single position and reports a reject on failure instead of
  // searching on.
  return searcher.next().kind == pattern::SearchStep::Kind::Match;
}

std::optional<WStr> WStr::strip_prefix(WStr needle) const {
  // The needle may have the other width; the cut below is still right because lengths count units,
  // not bytes.
  if (!starts_with(needle)) return std::nullopt;
  return slice_from(needle.len());
}

std::optional<WStr> WStr::strip_prefix_char(std::uint8_t unit) const {
  // The emptiness test must come first, because unit(0) needs at least one unit.
  if (is_empty() || this->unit(0) != unit) return std::nullopt;
  return slice_from(1);
}

std::optional<WStr> WStr::strip_prefix_any_of(const UnitSet& set) const {
  if (is_empty() || !set.contains(unit(0))) return std::nullopt;
  return slice_from(1);
}

bool WStr::contains_char(std::uint8_t unit) const { return find(unit).has_value(); }

std::optional<std::pair<WStr, WStr>> WStr::split_once_char(std::uint8_t unit) const {
  auto i = find(unit);
  if (!i) return std::nullopt;
  // The separating unit goes into neither half. For "k=" split on '=' the second half is empty,
  // which differs from the nullopt given when the unit is absent.
  return std::pair{slice_to(*i), slice_from(*i + 1)};
}

WString WStr::replace(WStr needle, WStr replacement) const {
  return replace_matches(*this, pattern::StrSearcher(*this, needle), replacement);
}

WString WStr::replace_char(std::uint8_t unit, WStr replacement) const {
  return replace_matches(*this, pattern::CharSearcher(*this, unit), replacement);
}

WString WStr::replace_line_breaks(WStr replacement) const {
  return replace_matches(*this, pattern::UnitSetSearcher(*this, UnitSet("\r\n")), replacement);
}

WString WStr::repeat(std::uint32_t n) const {
  // This also upholds the non-empty precondition of fill_repeated.
  if (n == 0 || is_empty()) return WString();
  // The product of two 32-bit values fits in 64 bits, so the length check that follows sees the
  // true total.
  const std::uint64_t total = static_cast<std::uint64_t>(len()) * n;
  const std::uint32_t total_len = length_word::checked(total);
  // Decided by content, not by the storage of the source: a wide string whose units are all below
  // 256 repeats into a narrow one.
  const bool wide = !is_latin1();
  WString out = WString::with_capacity(total_len, wide);
  WStrMut m = out.as_wstr_mut();
  if (wide) fill_repeated(static_cast<std::uint16_t*>(m.data()), *this, total);
  else fill_repeated(static_cast<std::uint8_t*>(m.data()), *this, total);
  // The length is set only once every unit has been written.
  out.set_len(total_len);
  return out;
}

WString join(std::span<const WStr> strings, WStr separator) {
  // Besides giving the natural result, this keeps size() - 1 below from wrapping.
  if (strings.empty()) return WString();
  std::uint64_t total = static_cast<std::uint64_t>(separator.len()) * (strings.size() - 1);
  // The result is narrow only if the separator and all strings fit in bytes. The separator counts
  // even with a single string, where it is not written.
  bool latin1 = separator.is_latin1();
  for (WStr s : strings) {
    total += s.len();
    latin1 = latin1 && s.is_latin1();
  }
  const std::uint32_t total_len = length_word::checked(total);
  WString out = WString::with_capacity(total_len, !latin1);
  if (total_len == 0) return out;
  // Generic over the destination type, so one body fills either width. It must write exactly the
  // units counted above: "ab" and "c" joined by ", " give 2 * 1 + 3 = 5.
  auto fill = [&](auto* dst) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < strings.size(); ++i) {
      if (i) {
        copy_units(dst + at, separator);
        at += separator.len();
      }
      copy_units(dst + at, strings[i]);
      at += strings[i].len();
    }
  };
  if (latin1) fill(static_cast<std::uint8_t*>(out.data_));
  else fill(static_cast<std::uint16_t*>(out.data_));
  out.set_len(total_len);
  return out;
}

}  // namespace wstr
