#pragma once
// Construction of a built-in class whose constructor only stores each of its
// arguments in a slot of its own (the geometry values, the filters). The
// instance is allocated as `new` allocates it and each argument is written
// through its slot's coercion, as the constructor's store would write it,
// without running the constructor's code: the same object for a fraction of
// the cost, where natives make one per call.
#include <cstdint>
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

// `slots[i]` is the slot the class's constructor stores argument i in; there
// is an argument for every slot. A coercion error is returned.
Result<Value> construct_by_slots(Context& cx, ClassObject class_object, std::span<const std::uint32_t> slots,
                                 std::span<const Value> args);

}  // namespace kestrune::avm2
