#pragma once
// FLV script values as AVM1 sees them, for the script-data handlers of net
// streams (AVM2's are avm2::flv::flv_value_to_avm2): avm1::flv::to_avm1.
#include "core/avm1/activation.hpp"
#include "flv/script.hpp"

namespace kestrune::streams_player {

avm1::Value flv_value_to_avm1(avm1::Activation& activation, const flv::Value& value);

}  // namespace kestrune::streams_player
