// Array natives.
#include "core/avm2/globals/array.hpp"

#include "core/avm2/context.hpp"

namespace kestrune::avm2::globals::array {

Result<Value> get_length(Context&, Value receiver, std::span<const Value>) {
  const auto array = ArrayObject::from(receiver);
  if (!array) base::fatal("The receiver of an Array native is an array");
  return Value::from_u32(static_cast<std::uint32_t>((*array)->storage().borrow()->size()));
}

}  // namespace kestrune::avm2::globals::array
