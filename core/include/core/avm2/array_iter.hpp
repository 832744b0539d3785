#pragma once
// By-index iteration over any array-like object, with the end fixed when the
// iterator is made: the fast indexed read first (Array, Vector, ByteArray),
// else the property named by the index, so an Array hole reads through the
// prototype chain and a plain object without the index gives undefined.
#include <cstdint>
#include <optional>
#include <utility>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

class ArrayIter {
public:
  ArrayIter(Object object, std::uint64_t start, std::uint64_t end) : object_(object), next_(start), end_(end) {}
  // (index, element), none at the end; each step counts against the time limit.
  Result<std::optional<std::pair<std::uint64_t, Value>>> next(Context& cx);

private:
  Object object_;
  std::uint64_t next_;
  std::uint64_t end_;
};

}  // namespace kestrune::avm2
