#pragma once
// The member tables of classes whose natives are not built yet: every member
// is declared with its final name, kind and attributes, so scripts and
// enumeration already see each class's full shape; the natives answer
// undefined until their class lands and its table moves to the class's own
// file.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::pending {

Result<Value> native(Activation& activation, Object this_object, std::span<const Value> args);


}  // namespace kestrune::avm1::globals::pending
