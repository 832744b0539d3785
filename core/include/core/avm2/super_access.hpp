#pragma once
// Access to the superclass's members from a method (GetSuper, CallSuper,
// SetSuper): the name is looked up in the bound superclass's instance
// vtable and applied to the running receiver.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::super_access {

Result<Value> get_super(Context& cx, ClassObject super_class, const Multiname& name, Value receiver);
Result<Value> call_super(Context& cx, ClassObject super_class, const Multiname& name, Value receiver,
                         std::span<const Value> args);
Result<void> set_super(Context& cx, ClassObject super_class, const Multiname& name, Value value, Value receiver);

}  // namespace kestrune::avm2::super_access
