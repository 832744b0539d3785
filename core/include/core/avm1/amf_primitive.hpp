#pragma once
// The AMF value of an AVM1 value as the connection natives send it: numbers,
// booleans, strings (as UTF-8), null and undefined; objects are written
// undefined until the object conversion takes their place. It fails only
// where that conversion will (a script's code run while writing).
#include "core/amf/value.hpp"
#include "core/avm1/value.hpp"

namespace kestrune::avm1 {

class Activation;

Result<kestrune::amf::ValueRef> amf_primitive_from_avm1(Activation& activation, const Value& value);

}  // namespace kestrune::avm1
