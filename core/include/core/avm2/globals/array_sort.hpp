#pragma once
// The sort routine of Array.sort, Array.sortOn and the Vector sort. Which
// pairs it compares, in which argument order, is visible to scripts through
// compare functions, so the sequence is fixed: pivot at n/2 moved to the
// front, a left scan for elements not below the pivot, a right scan for
// elements below it, equal elements left between the two ranges. The
// smaller range recurses and the larger loops, so the depth stays log2(n).
// Any comparison may run script code and fail; the first failure ends the
// sort with the elements in whatever order they reached.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2::globals::array {

enum class Order : std::uint8_t { Less, Equal, Greater };

// `compare(x, y)` gives Result<Order>, x the scanned element and y the pivot.
template <class T, class Compare>
Result<void> quick_sort(std::span<T> e, Compare& compare) {
  const auto greater = [&](const T& x, const T& y) -> Result<bool> {
    return OSTREL_TRY(compare(x, y)) == Order::Greater;
  };
  for (;;) {
    const std::size_t n = e.size();
    if (n < 2) return {};
    if (n == 2) {
      if (OSTREL_TRY(greater(e[0], e[1]))) std::swap(e[0], e[1]);
      return {};
    }
    if (n == 3) {
      if (OSTREL_TRY(greater(e[0], e[1]))) std::swap(e[0], e[1]);
      if (!OSTREL_TRY(greater(e[1], e[2]))) return {};
      std::swap(e[1], e[2]);
      if (OSTREL_TRY(greater(e[0], e[1]))) std::swap(e[0], e[1]);
      return {};
    }
    std::swap(e[0], e[n / 2]);
    std::size_t k = 0;
    std::size_t j = n;
    for (;;) {
      ++k;
      while (k < n && !OSTREL_TRY(greater(e[k], e[0]))) ++k;
      for (;;) {
        if (j == 1) {
          j = 0;
          break;
        }
        const Order r = OSTREL_TRY(compare(e[j - 1], e[0]));
        --j;
        if (r == Order::Less) break;
      }
      if (j < k) break;
      std::swap(e[k], e[j]);
    }
    std::swap(e[0], e[j]);
    const std::span<T> left = e.subspan(0, j);
    const std::span<T> right = e.subspan(k);
    if (j >= n - k) {
      OSTREL_TRY(quick_sort(right, compare));
      e = left;
    } else {
      OSTREL_TRY(quick_sort(left, compare));
      e = right;
    }
  }
}

// Numeric order of two values (ToNumber, NaN last). In movies of version 10
// and below two small integers (within ±2^28) compare by the sign of their
// difference times 8 in wrapping 32-bit arithmetic, which inverts pairs
// 2^28 or more apart.
Result<Order> compare_numeric(Context& cx, const Value& a, const Value& b);

// The Vector sort's comparison: the compare function, else numeric or string
// order; no special place for undefined. Equal clears `all_distinct`.
struct VectorSortContext {
  Value receiver;
  std::optional<Value> compare_function;
  std::uint32_t options = 0;
  bool all_distinct = true;
};
Result<Order> compare_values(Context& cx, VectorSortContext& sort, const Value& a, const Value& b);

}  // namespace kestrune::avm2::globals::array
