#pragma once
// FLV script data (a stream's metadata and cue points) as AVM1 values, for
// the script-data handlers of net streams. Associative arrays become plain
// objects; movie-clip paths and references have no value (undefined). The
// reader bounds the nesting already.
#include <vector>

#include "core/avm1/activation.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/value.hpp"
#include "flv/script.hpp"

namespace kestrune::avm1::flv {

Value to_avm1(Activation& activation, const ::flv::Value& value);
// A plain object holding the variables, each stored with `set`.
Object object_to_avm1(Activation& activation, const std::vector<::flv::Variable>& variables);

}  // namespace kestrune::avm1::flv
