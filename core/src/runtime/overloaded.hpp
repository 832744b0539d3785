#pragma once
// A visitor made of lambdas, for std::visit over error kinds.

namespace kestrune {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out for compilers without deduction of aggregate templates.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace kestrune
