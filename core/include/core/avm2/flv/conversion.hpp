#pragma once
// FLV script data (onMetaData, cue points) as AVM2 values, for the script-data
// handlers of net streams: numbers, Booleans, strings, null and undefined as
// themselves, objects and ECMA arrays as plain objects, strict arrays as
// arrays, dates as Date objects of their UTC instant. Movie-clip paths and
// references have no AVM2 form and arrive as undefined.
#include <span>

#include "core/avm2/context.hpp"
#include "core/avm2/value.hpp"
#include "flv/script.hpp"

namespace kestrune::avm2::flv {

Value flv_value_to_avm2(const ::flv::Value& value, Context& cx);
// A new plain object with each variable as a dynamic property, in order.
Object flv_object_to_avm2(std::span<const ::flv::Variable> variables, Context& cx);

}  // namespace kestrune::avm2::flv
