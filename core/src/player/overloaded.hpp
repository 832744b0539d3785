#pragma once
// A visitor made of lambdas, for std::visit over error kinds.

namespace kestrune {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace kestrune
