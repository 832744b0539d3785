/*
 * Makes an object a broadcaster by defining the three shared functions and a listener array on it,
 * all hidden from enumeration and protected from deletion.
 */
#include "core/avm1/as_broadcaster.hpp"

#include "core/avm1/script_object.hpp"

namespace kestrune::avm1 {

// The collector must reach all three functions here, or it could free them while they are still
// held.
void BroadcasterFunctions::trace(gc::Tracer& tracer) const {
  tracer.trace(broadcast_message);
  tracer.trace(add_listener);
  tracer.trace(remove_listener);
}

namespace as_broadcaster {

void initialize_internal(StringContext& sc, const BroadcasterFunctions& functions, Object object, Object array_proto) {
  const CommonStrings& common = sc.common();
  const Attribute attrs = Attribute::DONT_ENUM | Attribute::DONT_DELETE;
  object.define_value(sc.mc, common.str_broadcastMessage(), Value(functions.broadcast_message), attrs);
  object.define_value(sc.mc, common.str_addListener(), Value(functions.add_listener), attrs);
  object.define_value(sc.mc, common.str_removeListener(), Value(functions.remove_listener), attrs);
  // An empty array: no elements, length 0.
  const Object listeners = Object::make(sc, Value(array_proto), native::Array{});
  listeners.define_value(sc.mc, common.str_length(), Value(0), attrs);
  object.define_value(sc.mc, common.str_u_listeners(), Value(listeners), attrs);
}

}  // namespace as_broadcaster

}  // namespace kestrune::avm1
