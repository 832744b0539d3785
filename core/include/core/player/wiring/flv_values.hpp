#pragma once
// FLV script values as the script machines see them, for the script-data
// handlers of net streams. Numbers, Booleans, strings, null and undefined
// convert; objects, arrays and dates arrive as undefined until the AMF
// conversions of both machines take them over, and movie-clip paths and
// references have no value in either machine.
#include "core/avm1/activation.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/value.hpp"
#include "flv/script.hpp"

namespace kestrune::streams_player {

avm1::Value flv_value_to_avm1(avm1::Activation& activation, const flv::Value& value);
avm2::Value flv_value_to_avm2(avm2::Context& cx, const flv::Value& value);

}  // namespace kestrune::streams_player
