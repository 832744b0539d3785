/*
 * Passes an FLV value to the AVM1 converter together with the caller's activation.
 */
#include "core/player/wiring/flv_values.hpp"

#include "core/avm1/flv/conversion.hpp"

namespace kestrune::streams_player {

avm1::Value flv_value_to_avm1(avm1::Activation& activation, const flv::Value& value) {
  return avm1::flv::to_avm1(activation, value);
}

}  // namespace kestrune::streams_player
