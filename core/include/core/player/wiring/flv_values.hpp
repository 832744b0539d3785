#pragma once
// FLV script values as AVM1 sees them, for the script-data handlers of net
// streams (AVM2's are avm2::flv::flv_value_to_avm2). Numbers, Booleans,
// strings, null and undefined convert; objects, arrays and dates arrive as
// undefined until the AVM1 AMF conversion takes them over, and movie-clip
// paths and references have no value.
#include "core/avm1/activation.hpp"
#include "flv/script.hpp"

namespace kestrune::streams_player {

avm1::Value flv_value_to_avm1(avm1::Activation& activation, const flv::Value& value);

}  // namespace kestrune::streams_player
