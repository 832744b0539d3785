#pragma once
// An array's elements read as points (the offsets of a noise generator).
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

struct PointElement {
  double x;
  double y;
};

// Every element of the array as a point: (slot 0, slot 1) of an instance of
// `point_class` as numbers (ToNumber for other values, whose errors end the
// walk); (0, 0) for any other element and for holes. The storage borrow is
// let go before each conversion, which may run script code.
Result<std::vector<PointElement>> read_point_elements(Context& cx, ArrayObject array, gc::Gc<Class> point_class);

}  // namespace kestrune::avm2
