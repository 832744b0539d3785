#pragma once
// Making an object a broadcaster: the three broadcaster functions of its
// environment and an empty `_listeners` array, all DONT_ENUM | DONT_DELETE.
#include "core/avm1/object.hpp"

namespace kestrune::avm1 {

struct BroadcasterFunctions {
  Object broadcast_message;
  Object add_listener;
  Object remove_listener;
  void trace(gc::Tracer& tracer) const;
};

namespace as_broadcaster {
void initialize_internal(StringContext& sc, const BroadcasterFunctions& functions, Object object, Object array_proto);
}  // namespace as_broadcaster

}  // namespace kestrune::avm1
