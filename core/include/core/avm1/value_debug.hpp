#pragma once
// The debug form of a value, for logs: Undefined, Null, Bool(true),
// Number(1.5), String("x"), Object(0x…), MovieClip("_level0.a").
#include <string>

#include "core/avm1/value.hpp"

namespace kestrune::avm1 {

std::string value_debug(Value value);

}  // namespace kestrune::avm1
