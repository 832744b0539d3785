/*
 * Converts primitive script values to AMF nodes without walking anything: whatever is not a
 * number, boolean, string or null becomes undefined, and no branch returns an error.
 */
#include "core/avm1/amf_primitive.hpp"

namespace kestrune::avm1 {

Result<kestrune::amf::ValueRef> amf_primitive_from_avm1(Activation&, const Value& value) {
  namespace amf = kestrune::amf;
  if (value.is_number()) return amf::number(value.as_number_unchecked());
  if (value.is_bool()) return amf::make(amf::Bool{value.as_bool_unchecked()});
  if (value.is_string()) return amf::string(value.as_string_unchecked().as_wstr().to_utf8_lossy().into_string());
  if (value.is_null()) return amf::make(amf::Null{});
  return amf::make(amf::Undefined{});
}

}  // namespace kestrune::avm1
