#pragma once
// Failures are values: a function that can fail returns std::expected with its
// area's error type. OSTREL_TRY unwraps a result or returns its error.
#include <expected>
#include <utility>

namespace base {

template <class T, class E>
using Result = std::expected<T, E>;

}  // namespace base

// Evaluates to the value of `expr` (a std::expected), or returns its error from
// the enclosing function. The enclosing function's error type must be
// constructible from the expression's.
#define OSTREL_TRY(expr)                                             \
  ({                                                                 \
    auto&& ostrel_try_result_ = (expr);                              \
    if (!ostrel_try_result_) [[unlikely]]                            \
      return std::unexpected(std::move(ostrel_try_result_).error()); \
    std::move(ostrel_try_result_).value();                           \
  })
