#pragma once
// The AMF value of an AVM1 value as the connection natives send it: numbers,
// booleans, strings (as UTF-8), null and undefined; objects are written
// undefined until the object conversion takes their place.
#include "core/amf/value.hpp"
#include "core/avm1/value.hpp"

namespace kestrune::avm1 {

kestrune::amf::ValueRef amf_primitive_from_avm1(const Value& value);

}  // namespace kestrune::avm1
