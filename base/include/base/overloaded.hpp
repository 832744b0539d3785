#pragma once
// A visitor made of lambdas, for std::visit over a variant's alternatives.

namespace base {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out for compilers without deduction of aggregate templates.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace base
