// Iteration over array-like objects.
#include "core/avm2/array_iter.hpp"

#include <string>

#include "core/avm2/context.hpp"
#include "core/avm2/globals/array.hpp"
#include "core/avm2/tobject.hpp"

namespace kestrune::avm2 {

// Yields index and value pairs in ascending order until the end position, trying indexed storage
// first and then a public property named by the decimal index.
Result<std::optional<std::pair<std::uint64_t, Value>>> ArrayIter::next(Context& cx) {
  using Step = std::optional<std::pair<std::uint64_t, Value>>;
  if (next_ >= end_) return Step();
  OSTREL_TRY(globals::array::poll_time_limit(cx));
  // The position moves before the read, so a failing property read does not leave the same index
  // next.
  const std::uint64_t i = next_++;
  if (auto element = tobject::get_index_property(cx, object_, i)) return Step(std::pair(i, *element));
  const AvmString name = AvmString::new_utf8(cx.mc, std::to_string(i));
  const Value element = OSTREL_TRY(Value(object_).get_property(cx.public_name(name), cx));
  return Step(std::pair(i, element));
}

}  // namespace kestrune::avm2
