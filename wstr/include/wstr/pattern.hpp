#pragma once
// Searching a WStr. A pattern is turned into a searcher over a haystack, and the
// searcher is stepped from the front, the back, or both; a searcher stepped from
// both ends never reports a range twice. Patterns work across widths: units are
// compared by value.
//
// Patterns accepted by WStr::find and friends (see make_searcher):
//   WStr (or WString)         each occurrence of the needle's units
//   char / std::uint8_t       a Latin-1 unit
//   char16_t / std::uint16_t  a 16-bit unit
//   UnitSet                   any of a list of Latin-1 units
//   ThreeUnits                any of three Latin-1 units (forward only)
//   a callable bool(uint16_t) the units it accepts (forward only)
#include <concepts>
#include <cstdint>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "wstr/common.hpp"

namespace wstr::pattern {

struct Range {
  std::uint32_t start;
  std::uint32_t end;
  friend constexpr bool operator==(const Range&, const Range&) = default;
};

// One search step: a match, a range known not to start a match, or the end.
struct SearchStep {
  enum class Kind : std::uint8_t { Match, Reject, Done };
  Kind kind;
  std::uint32_t start = 0;
  std::uint32_t end = 0;

  static constexpr SearchStep match(std::uint32_t s, std::uint32_t e) { return {Kind::Match, s, e}; }
  static constexpr SearchStep reject(std::uint32_t s, std::uint32_t e) { return {Kind::Reject, s, e}; }
  static constexpr SearchStep done() { return {Kind::Done, 0, 0}; }
  friend constexpr bool operator==(const SearchStep&, const SearchStep&) = default;
};

// A set of Latin-1 units, given as the bytes of a text: UnitSet(" \t").
struct UnitSet {
  std::string_view bytes;
  // Explicit, so that a text literal is never mistaken for a set.
  constexpr explicit UnitSet(std::string_view b) : bytes(b) {}
  bool contains(std::uint16_t unit) const {
    if (unit >= 256) return false;
    return bytes.find(static_cast<char>(unit)) != std::string_view::npos;
  }
};

// Three Latin-1 units given inline.
struct ThreeUnits {
  std::uint8_t a, b, c;
  constexpr bool contains(std::uint16_t u) const { return u == a || u == b || u == c; }
};

namespace detail {

template <class T>
const T* units_of(WStr s) {
  if constexpr (sizeof(T) == 1) return s.narrow().data();
  else return s.wide().data();
}

// First index in [from, to) whose unit equals u, or `to`.
template <class T>
std::uint32_t find_unit(const T* p, std::uint32_t from, std::uint32_t to, std::uint16_t u) {
  if constexpr (sizeof(T) == 1) {
    if (from >= to || u >= 256) return to;
    const void* hit = std::memchr(p + from, u, to - from);
    return hit ? static_cast<std::uint32_t>(static_cast<const T*>(hit) - p) : to;
  } else {
    for (std::uint32_t i = from; i < to; ++i)
      if (p[i] == u) return i;
    return to;
  }
}

template <class H, class N>
bool equal_at(const H* hay, const N* needle, std::uint32_t n) {
  if constexpr (sizeof(H) == sizeof(N)) {
    // Short needles are compared in place: a library call costs more.
    if (n <= 8) {
      for (std::uint32_t i = 0; i < n; ++i)
        if (hay[i] != needle[i]) return false;
      return true;
    }
    return std::memcmp(hay, needle, static_cast<std::size_t>(n) * sizeof(H)) == 0;
  } else {
    for (std::uint32_t i = 0; i < n; ++i)
      if (hay[i] != needle[i]) return false;
    return true;
  }
}

// The first candidate start in [front, back] where the needle matches. Sixteen
// bytes of candidates are tested at once by their first and last unit, and
// only the candidates passing both are compared in full, so a common first
// unit costs neither a library call nor a mispredicted branch per occurrence.
template <class T>
std::optional<std::uint32_t> forward_match(WStr hay, WStr needle, std::uint32_t front, std::uint32_t back) {
  const T* h = units_of<T>(hay);
  const T* n = units_of<T>(needle);
  const std::uint32_t last = needle.len() - 1;
  const T first_unit = n[0];
  const T last_unit = n[last];
  std::uint32_t pos = front;
#if defined(__SSE2__)
  constexpr std::uint32_t LANES = 16 / sizeof(T);
  const __m128i first_v = sizeof(T) == 1 ? _mm_set1_epi8(static_cast<char>(first_unit))
                                         : _mm_set1_epi16(static_cast<short>(first_unit));
  const __m128i last_v = sizeof(T) == 1 ? _mm_set1_epi8(static_cast<char>(last_unit))
                                        : _mm_set1_epi16(static_cast<short>(last_unit));
  // Candidates pos .. pos + LANES - 1 need units up to pos + LANES - 1 + last,
  // which lie inside the haystack while pos + LANES - 1 <= back.
  for (; back >= LANES - 1 && pos <= back - (LANES - 1); pos += LANES) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + pos));
    const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + pos + last));
    const __m128i hits = sizeof(T) == 1 ? _mm_and_si128(_mm_cmpeq_epi8(a, first_v), _mm_cmpeq_epi8(z, last_v))
                                        : _mm_and_si128(_mm_cmpeq_epi16(a, first_v), _mm_cmpeq_epi16(z, last_v));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (sizeof(T) == 2) mask &= 0x5555u;  // one bit per 16-bit lane
    while (mask) {
      const std::uint32_t candidate = pos + static_cast<std::uint32_t>(std::countr_zero(mask)) / sizeof(T);
      if (equal_at(h + candidate + 1, n + 1, last)) return candidate;
      mask &= mask - 1;
    }
  }
#endif
  for (; pos <= back; ++pos) {
    if (h[pos] == first_unit && h[pos + last] == last_unit && equal_at(h + pos + 1, n + 1, last)) return pos;
  }
  return std::nullopt;
}

}  // namespace detail

// The searcher of a needle string.
class StrSearcher {
public:
  StrSearcher(WStr haystack, WStr needle) : haystack_(haystack), needle_(needle) {
    const std::uint32_t hlen = haystack.len();
    const std::uint32_t nlen = needle.len();
    if (nlen == 0) {
      kind_ = Kind::Empty;
      front_ = 0;
      back_ = hlen + 1;
      return;
    }
    if (haystack.is_wide() == needle.is_wide()) kind_ = haystack.is_wide() ? Kind::Wide : Kind::Narrow;
    else kind_ = Kind::Mixed;
    if (nlen > hlen) {
      exhaust();
      return;
    }
    front_ = 0;
    back_ = hlen - nlen;
    // A wide needle with a unit of 256 or more can never occur in a narrow haystack.
    if (!haystack.is_wide() && needle.is_wide() && !needle.is_latin1()) exhaust();
  }

  SearchStep next();
  SearchStep next_back();
  std::optional<Range> next_match() {
    if (kind_ == Kind::Empty || kind_ == Kind::Mixed) return next_match_by_steps();
    if (front_ > back_) return std::nullopt;
    const std::optional<std::uint32_t> pos =
        kind_ == Kind::Narrow ? detail::forward_match<std::uint8_t>(haystack_, needle_, front_, back_)
                              : detail::forward_match<std::uint16_t>(haystack_, needle_, front_, back_);
    if (!pos) {
      exhaust();
      return std::nullopt;
    }
    front_ = *pos + needle_.len();
    return Range{*pos, front_};
  }
  std::optional<Range> next_match_back();
  WStr haystack() const { return haystack_; }

private:
  enum class Kind : std::uint8_t { Empty, Narrow, Wide, Mixed };
  bool matches_at(std::uint32_t pos) const;
  std::optional<Range> next_match_by_steps();
  void exhaust() {
    front_ = 1;
    back_ = 0;
  }

  WStr haystack_;
  WStr needle_;
  Kind kind_;
  // Non-empty needle: candidate starts [front_, back_] still to search (front_ >
  // back_ marks the end). Empty needle: positions [front_, back_) still to yield.
  std::uint32_t front_;
  std::uint32_t back_;
};

// The searcher of one unit (a Latin-1 unit zero-extended, or a 16-bit unit).
class CharSearcher {
public:
  CharSearcher(WStr haystack, std::uint8_t unit) : haystack_(haystack), unit_(unit), back_(haystack.len()) {}
  CharSearcher(WStr haystack, std::uint16_t unit) : haystack_(haystack), unit_(unit), back_(haystack.len()) {
    // Such a unit can never occur in a narrow haystack.
    if (unit >= 256 && !haystack.is_wide()) front_ = back_;
  }

  SearchStep next() {
    if (front_ >= back_) return SearchStep::done();
    std::uint32_t i = front_++;
    return haystack_.unit(i) == unit_ ? SearchStep::match(i, i + 1) : SearchStep::reject(i, i + 1);
  }
  SearchStep next_back() {
    if (back_ <= front_) return SearchStep::done();
    std::uint32_t i = --back_;
    return haystack_.unit(i) == unit_ ? SearchStep::match(i, i + 1) : SearchStep::reject(i, i + 1);
  }
  std::optional<Range> next_match() {
    const std::uint32_t i = haystack_.is_wide()
                                ? detail::find_unit(detail::units_of<std::uint16_t>(haystack_), front_, back_, unit_)
                                : detail::find_unit(detail::units_of<std::uint8_t>(haystack_), front_, back_, unit_);
    if (i >= back_) {
      front_ = back_;
      return std::nullopt;
    }
    front_ = i + 1;
    return Range{i, i + 1};
  }
  std::optional<Range> next_match_back();
  std::optional<Range> next_reject() {
    while (front_ < back_) {
      std::uint32_t i = front_++;
      if (haystack_.unit(i) != unit_) return Range{i, i + 1};
    }
    return std::nullopt;
  }

private:
  WStr haystack_;
  std::uint16_t unit_;
  std::uint32_t front_ = 0;
  std::uint32_t back_;
};

// Units that match a membership test: the shared stepping of the set, the
// three-unit and the predicate searchers.
template <class Test>
class UnitTestSearcher {
public:
  UnitTestSearcher(WStr haystack, Test test) : haystack_(haystack), test_(std::move(test)), back_(haystack.len()) {}

  SearchStep next() {
    if (front_ >= back_) return SearchStep::done();
    std::uint32_t i = front_++;
    return test_(haystack_.unit(i)) ? SearchStep::match(i, i + 1) : SearchStep::reject(i, i + 1);
  }
  SearchStep next_back() {
    if (back_ <= front_) return SearchStep::done();
    std::uint32_t i = --back_;
    return test_(haystack_.unit(i)) ? SearchStep::match(i, i + 1) : SearchStep::reject(i, i + 1);
  }
  std::optional<Range> next_match() { return scan_forward(true); }
  std::optional<Range> next_reject() { return scan_forward(false); }
  std::optional<Range> next_match_back() {
    while (back_ > front_) {
      std::uint32_t i = --back_;
      if (test_(haystack_.unit(i))) return Range{i, i + 1};
    }
    return std::nullopt;
  }

private:
  template <class T>
  std::optional<std::uint32_t> scan(const T* units, bool want) {
    for (std::uint32_t i = front_; i < back_; ++i) {
      if (static_cast<bool>(test_(std::uint16_t{units[i]})) == want) {
        front_ = i + 1;
        return i;
      }
    }
    front_ = back_;
    return std::nullopt;
  }
  std::optional<Range> scan_forward(bool want) {
    auto found = haystack_.is_wide() ? scan(haystack_.wide().data(), want) : scan(haystack_.narrow().data(), want);
    if (!found) return std::nullopt;
    return Range{*found, *found + 1};
  }

  WStr haystack_;
  Test test_;
  std::uint32_t front_ = 0;
  std::uint32_t back_;
};

namespace detail {
struct SetTest {
  UnitSet set;
  bool operator()(std::uint16_t u) const { return set.contains(u); }
};
struct ThreeTest {
  ThreeUnits units;
  bool operator()(std::uint16_t u) const { return units.contains(u); }
};
}  // namespace detail

class UnitSetSearcher : public UnitTestSearcher<detail::SetTest> {
public:
  UnitSetSearcher(WStr haystack, UnitSet set) : UnitTestSearcher(haystack, detail::SetTest{set}) {}
};

// Forward only.
class ThreeUnitSearcher : private UnitTestSearcher<detail::ThreeTest> {
public:
  ThreeUnitSearcher(WStr haystack, ThreeUnits units) : UnitTestSearcher(haystack, detail::ThreeTest{units}) {}
  using UnitTestSearcher::next;
  using UnitTestSearcher::next_match;
  using UnitTestSearcher::next_reject;
};

// Forward only. The predicate may carry state of its own; it sees the units in
// order, each once.
template <class Predicate>
class PredicateSearcher : private UnitTestSearcher<Predicate> {
public:
  PredicateSearcher(WStr haystack, Predicate predicate) : UnitTestSearcher<Predicate>(haystack, std::move(predicate)) {}
  using UnitTestSearcher<Predicate>::next;
  using UnitTestSearcher<Predicate>::next_match;
  using UnitTestSearcher<Predicate>::next_reject;
};

template <class P>
concept Latin1Unit = std::same_as<P, char> || std::same_as<P, std::uint8_t>;
template <class P>
concept WideUnit = std::same_as<P, char16_t> || std::same_as<P, std::uint16_t>;
template <class P>
concept UnitPredicate = std::predicate<P&, std::uint16_t> && !Latin1Unit<P> && !WideUnit<P> &&
                        !std::convertible_to<P, WStr>;

// The searcher of a pattern over a haystack.
inline StrSearcher make_searcher(WStr haystack, WStr needle) { return StrSearcher(haystack, needle); }
template <Latin1Unit P>
CharSearcher make_searcher(WStr haystack, P unit) {
  return CharSearcher(haystack, static_cast<std::uint8_t>(unit));
}
template <WideUnit P>
CharSearcher make_searcher(WStr haystack, P unit) {
  return CharSearcher(haystack, static_cast<std::uint16_t>(unit));
}
inline UnitSetSearcher make_searcher(WStr haystack, UnitSet set) { return UnitSetSearcher(haystack, set); }
inline ThreeUnitSearcher make_searcher(WStr haystack, ThreeUnits units) { return ThreeUnitSearcher(haystack, units); }
template <UnitPredicate P>
PredicateSearcher<P> make_searcher(WStr haystack, P predicate) {
  return PredicateSearcher<P>(haystack, std::move(predicate));
}

}  // namespace wstr::pattern
